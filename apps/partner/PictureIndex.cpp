/*
 * Keeps a list of reference pictures and their perceptual hashes, and names the picture a query
 * shows. add makes a small grey working copy and hashes a set of variants, each placed in the
 * client's view and sent through the lowest-quality JPEG: two croppings, five turns and three
 * sizes, so 30 hashes per picture. recognise takes each identifier's nearest hash and accepts the
 * best only if it is close and clearly ahead of the second. load and registerPicture keep the
 * folder of ID.png/ID.jpg files that the index is built from.
 */
#include "PictureIndex.h"

#include "PerceptualHash.h"
#include "platform/FileUtil.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace morvane::partner {

namespace {

// Variants are made from a copy no larger than this on its longer side: enough for a
// 32-pixel thumbnail, and quick to turn.
constexpr int kWorkingSide = 256;
// Turns in degrees, handed to PerceptualHash::rotated, which turns counter-clockwise.
constexpr double kTurns[] = {-8, -4, 0, 4, 8};
// Shares of the width and height kept by centre; 1.0 keeps the picture whole.
constexpr double kCentres[] = {1.0, 0.85};
// Shares of the view's width the picture may take.
constexpr double kSizes[] = {0.55, 0.8, 1.0};
// The view a client sends: 100 pixels wide, as tall as its portrait screen shows.
constexpr int kViewWidth = 100;
// add draws every variant into a view of this size, so each hash is of a whole 100 × 150 view.
constexpr int kViewHeight = 150;

// Grey and upright, scaled down so its longer side is at most kWorkingSide; for example, 1024 ×
// 768 gives f = 0.25 and so 256 × 192. Smaller pictures are returned unscaled.
Image workingCopy(const Image& picture) {
    Image g = PerceptualHash::greyUpright(picture);
    const int longer = std::max(g.width, g.height);
    if (longer <= kWorkingSide)
        return g;
    const double f = double(kWorkingSide) / longer;
    return imaging::scale(g, std::max(1, int(g.width * f)), std::max(1, int(g.height * f)), true);
}

// The picture as a client sends it: on white paper in the 100 × 150 grey view, `size`
// of its width, as a JPEG of the lowest quality. The JPEG's blur and ringing around the
// picture's edges are then the same as in a query's.
Image asSent(const Image& grey, double size) {
    // The width follows from the size share and the height keeps the aspect ratio; for example,
    // 256 × 192 at 0.55 gives 55 × 41.
    int w = std::max(4, int(kViewWidth * size));
    int h = std::max(4, int(double(w) * grey.height / grey.width));
    // Too tall for the view: shrink to fit the height. For example, 128 × 256 at 1.0 first gives
    // 100 × 200, then 75 × 150.
    if (h > kViewHeight) {
        w = std::max(4, w * kViewHeight / h);
        h = kViewHeight;
    }
    const Image small = imaging::scale(grey, w, h, true);
    Image view = Image::make(kViewWidth, kViewHeight, PixelFormat::Grey8, 255);
    // Centred: 75 × 150 gives x0 = 12 and y0 = 0.
    const int x0 = (kViewWidth - w) / 2, y0 = (kViewHeight - h) / 2;
    for (int y = 0; y < h; ++y)
        std::copy(small.row(y), small.row(y) + w, view.row(y0 + y) + x0);
    // Quality 0 is the lowest. If the encode or decode fails, the view is hashed unencoded.
    ImageLoad sent = imaging::decode(imaging::encodeJpeg(view, 0));
    return sent ? *sent.image : view;
}

// The extension comes from the file's leading signature bytes, not from its name; nullptr means
// neither PNG nor JPEG.
const char* pictureExtension(const std::string& bytes) {
    if (bytes.rfind("\x89PNG", 0) == 0)
        return ".png";
    if (bytes.rfind("\xff\xd8", 0) == 0)
        return ".jpg";
    return nullptr;
}

} // namespace

// Only letters, digits, '.', '_' and '-' are allowed, with no '/' and no leading '.', so folder /
// (identifier + extension) is a plain file name inside the folder.
bool PictureIndex::validIdentifier(const std::string& id) {
    if (id.empty() || id.size() > 64 || id[0] == '.')
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// A known identifier keeps its position in identifiers_, and all of its old hashes are erased
// before the new ones are added. hashes_ refers to identifiers by index, so no index may shift.
void PictureIndex::add(const std::string& identifier, const Image& picture) {
    size_t index = std::find(identifiers_.begin(), identifiers_.end(), identifier) - identifiers_.begin();
    if (index == identifiers_.size()) {
        identifiers_.push_back(identifier);
    } else {
        std::erase_if(hashes_, [index](const auto& h) { return h.second == index; });
    }
    const Image g = workingCopy(picture);
    // The plain index hashes the working copy once, without the JPEG round trip.
    if (!variants) {
        hashes_.emplace_back(PerceptualHash::of(g), index);
        return;
    }
    // The centre crops act as enlargements; each crop is turned, and each turned crop is sent at
    // every size.
    for (double fraction : kCentres) {
        const Image part = fraction < 1 ? PerceptualHash::centre(g, fraction) : g;
        for (double turn : kTurns) {
            // A turned picture stands on plain paper, which the hash cuts away again.
            const Image turned = turn == 0 ? part : PerceptualHash::rotated(part, turn, 255);
            for (double size : kSizes)
                hashes_.emplace_back(PerceptualHash::of(asSent(turned, size)), index);
        }
    }
}

// An empty query gives no match rather than a hash of nothing.
std::optional<PictureIndex::Match> PictureIndex::recognise(const Image& query) const {
    if (query.empty())
        return std::nullopt;
    return recognise(PerceptualHash::of(query));
}

std::optional<PictureIndex::Match> PictureIndex::recognise(uint64_t queryHash) const {
    // 65 is above any 64-bit distance, so it means "no hash seen yet".
    std::vector<int> nearest(identifiers_.size(), 65);
    for (const auto& [hash, index] : hashes_)
        nearest[index] = std::min(nearest[index], PerceptualHash::distance(hash, queryHash));
    int best = -1;
    int bestDistance = 65, secondDistance = 65;
    // This keeps the smallest and second-smallest per-identifier distances. A tie also lands in
    // secondDistance, through the else branch, so two pictures at the same distance give a margin
    // of 0 and no match.
    for (size_t i = 0; i < nearest.size(); ++i) {
        if (nearest[i] < bestDistance) {
            secondDistance = bestDistance;
            bestDistance = nearest[i];
            best = int(i);
        } else if (nearest[i] < secondDistance) {
            secondDistance = nearest[i];
        }
    }
    // With a single identifier, secondDistance stays 65, so only kMaxDistance decides. For
    // example, best 7 and second 9 give a margin of 2 < 3, so there is no match.
    if (best < 0 || bestDistance > kMaxDistance || secondDistance - bestDistance < kLeastMargin)
        return std::nullopt;
    return Match{identifiers_[best], bestDistance};
}

// If the folder is missing or unreadable, ec is set and the iteration yields nothing, which gives
// an empty index.
PictureIndex PictureIndex::load(const std::filesystem::path& folder, std::vector<std::string>* skipped) {
    PictureIndex index;
    std::error_code ec;
    // Name order also decides which file wins when one identifier has several: a.jpeg, then a.jpg,
    // then a.png are added in turn, and each replaces the one before, so a.png is kept.
    std::map<std::string, std::filesystem::path> files; // in name order, for a stable index
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg")
            continue;
        files[entry.path().filename().string()] = entry.path();
    }
    for (const auto& [name, path] : files) {
        // The identifier is the file name without its extension.
        const std::string id = path.stem().string();
        ImageLoad picture = imaging::readFile(path);
        if (!validIdentifier(id) || !picture) {
            if (skipped)
                skipped->push_back(name);
            continue;
        }
        index.add(id, *picture.image);
    }
    return index;
}

// The picture is checked by decoding its bytes, and it is stored under the extension its signature
// gives, whatever the source file is named; a JPEG named x.jpeg is stored as ID.jpg.
bool PictureIndex::registerPicture(const std::filesystem::path& folder, const std::string& identifier,
                                   const std::filesystem::path& picture, std::string& why) {
    if (!validIdentifier(identifier)) {
        why = "the identifier \"" + identifier +
              "\" is not valid (letters, digits, \".\", \"_\" and \"-\", at most 64, not starting with \".\")";
        return false;
    }
    const std::optional<std::string> read = readFile(picture);
    if (!read) {
        why = "cannot read " + picture.string();
        return false;
    }
    const std::string& bytes = *read;
    const char* ext = pictureExtension(bytes);
    ImageLoad load = imaging::decode(bytes);
    if (!ext || !load) {
        why = picture.string() + " is no PNG or JPEG picture" + (load.error.empty() ? "" : ": " + load.error);
        return false;
    }
    std::error_code ec;
    // A failure here shows up as the write failing just below.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = folder / (identifier + ext);
    // The new file is written before the other formats are removed, so a failed write leaves the
    // earlier registration in place.
    if (!writeFileAtomic(target, bytes)) {
        why = "cannot write " + target.string();
        return false;
    }
    // The identifier's picture in another format would be registered twice.
    for (const char* other : {".png", ".jpg", ".jpeg"})
        if (std::string(other) != ext)
            std::filesystem::remove(folder / (identifier + other), ec);
    return true;
}

} // namespace morvane::partner
