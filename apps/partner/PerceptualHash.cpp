#include "PerceptualHash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace morvane::partner {

namespace {

// A pixel of a plain line is at most this far from the line's level...
constexpr int kBorderTolerance = 48;
// ...except for this share of them (noise, the blurred edge of the picture).
constexpr double kContentShare = 0.04;
// What stands out must be at least this share of each side to be taken as the picture.
constexpr double kLeastPictureShare = 0.2;
// Lines that mix paper and picture: at most a JPEG block of them.
constexpr int kMixedBand = 8;

// The level of a line whose pixels are nearly all close to its middle level; nothing
// when the line is not plain.
std::optional<int> plainLevel(std::vector<uint8_t> line) {
    if (line.empty())
        return std::nullopt;
    std::nth_element(line.begin(), line.begin() + line.size() / 2, line.end());
    const int level = line[line.size() / 2];
    const auto close = std::count_if(line.begin(), line.end(),
                                     [level](uint8_t v) { return std::abs(int(v) - level) <= kBorderTolerance; });
    if (double(close) < line.size() * (1 - kContentShare))
        return std::nullopt;
    return level;
}

// The part `r` of the picture shrunk to side × side by averaging the area each
// thumbnail pixel covers (fractions of pixels count by their share).
std::vector<double> thumbnail(const Image& g, const RectF& r, int side) {
    std::vector<double> out(static_cast<size_t>(side) * side, 0.0);
    const double sx = r.width / side, sy = r.height / side;
    for (int ty = 0; ty < side; ++ty) {
        const double y0 = r.y + ty * sy, y1 = r.y + (ty + 1) * sy;
        for (int tx = 0; tx < side; ++tx) {
            const double x0 = r.x + tx * sx, x1 = r.x + (tx + 1) * sx;
            double sum = 0, weight = 0;
            for (int y = std::max(0, int(y0)); y < std::min<int>(g.height, int(std::ceil(y1))); ++y) {
                const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                if (wy <= 0)
                    continue;
                const uint8_t* row = g.row(y);
                for (int x = std::max(0, int(x0)); x < std::min<int>(g.width, int(std::ceil(x1))); ++x) {
                    const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    if (w <= 0)
                        continue;
                    sum += w * row[x];
                    weight += w;
                }
            }
            out[static_cast<size_t>(ty) * side + tx] = weight > 0 ? sum / weight : 0;
        }
    }
    return out;
}

// Where the picture begins, in lines from one side: after the lines of plain paper, and
// inside the first lines that mix paper and picture (a photo's blur, or a JPEG block
// that holds both) by the share of paper they hold.
template <class Line> double pictureEdge(int count, Line line) {
    const std::optional<int> paper = plainLevel(line(0));
    if (!paper)
        return 0;
    int n = 0;
    while (n < count) {
        const std::optional<int> level = plainLevel(line(n));
        if (!level || std::abs(*level - *paper) > kBorderTolerance)
            break;
        ++n;
    }
    if (n >= count)
        return count;
    // The mixed band: the lines like the first one that is no paper (at most a block).
    const std::vector<uint8_t> mixed = line(n);
    int band = 1;
    while (n + band < count && band < kMixedBand) {
        const std::vector<uint8_t> next = line(n + band);
        double diff = 0;
        for (size_t k = 0; k < next.size(); ++k)
            diff += std::abs(int(next[k]) - int(mixed[k]));
        if (diff > 2.0 * next.size())
            break;
        ++band;
    }
    if (n + band >= count)
        return n;
    const std::vector<uint8_t> inside = line(n + band);
    std::vector<double> shares;
    for (size_t k = 0; k < inside.size(); ++k) {
        const double contrast = double(inside[k]) - *paper;
        if (std::abs(contrast) >= 2 * kBorderTolerance)
            shares.push_back(std::clamp((double(mixed[k]) - *paper) / contrast, 0.0, 1.0));
    }
    if (shares.empty())
        return n;
    std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
    return n + band * (1 - shares[shares.size() / 2]);
}

// The cosine basis: row k holds cos(pi (2n + 1) k / 2N) for n < N.
const std::array<std::array<double, PerceptualHash::kThumbSide>, PerceptualHash::kLowSide>& basis() {
    static const auto table = [] {
        std::array<std::array<double, PerceptualHash::kThumbSide>, PerceptualHash::kLowSide> t{};
        for (int k = 0; k < PerceptualHash::kLowSide; ++k)
            for (int n = 0; n < PerceptualHash::kThumbSide; ++n)
                t[k][n] = std::cos(std::numbers::pi * (2 * n + 1) * k / (2.0 * PerceptualHash::kThumbSide));
        return t;
    }();
    return table;
}

} // namespace

Image PerceptualHash::greyUpright(const Image& picture) {
    return imaging::grey(imaging::upright(picture));
}

RectF PerceptualHash::pictureRect(const Image& g) {
    const RectF whole{0, 0, double(g.width), double(g.height)};
    if (g.width < 8 || g.height < 8)
        return whole;
    auto row = [&](int y) { return std::vector<uint8_t>(g.row(y), g.row(y) + g.width); };
    const double top = pictureEdge(g.height, [&](int i) { return row(i); });
    const double bottom = pictureEdge(g.height, [&](int i) { return row(g.height - 1 - i); });
    if (top + bottom >= g.height * (1 - kLeastPictureShare))
        return whole;
    // Columns only across the rows that are not paper.
    const int first = int(top), last = g.height - 1 - int(bottom);
    auto column = [&](int x) {
        std::vector<uint8_t> out;
        for (int y = first; y <= last; ++y)
            out.push_back(g.row(y)[x]);
        return out;
    };
    const double left = pictureEdge(g.width, [&](int i) { return column(i); });
    const double right = pictureEdge(g.width, [&](int i) { return column(g.width - 1 - i); });
    if (left + right >= g.width * (1 - kLeastPictureShare))
        return whole;
    return RectF{left, top, g.width - left - right, g.height - top - bottom};
}

Image PerceptualHash::trimmed(const Image& g) {
    const RectF r = pictureRect(g);
    if (r.width == g.width && r.height == g.height)
        return g;
    return imaging::crop(g, RectF{std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)});
}

Image PerceptualHash::rotated(const Image& g, double degrees, uint8_t fill) {
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    const int w = int(std::ceil(std::abs(g.width * c) + std::abs(g.height * s)));
    const int h = int(std::ceil(std::abs(g.width * s) + std::abs(g.height * c)));
    Image out = Image::make(w, h, PixelFormat::Grey8, fill);
    const double cx = (g.width - 1) / 2.0, cy = (g.height - 1) / 2.0;
    const double ox = (w - 1) / 2.0, oy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            // The source point that lands here, sampled bilinearly.
            const double dx = x - ox, dy = y - oy;
            const double sx = c * dx - s * dy + cx, sy = s * dx + c * dy + cy;
            if (sx < 0 || sy < 0 || sx > g.width - 1 || sy > g.height - 1)
                continue;
            const int x0 = int(sx), y0 = int(sy);
            const int x1 = std::min(x0 + 1, g.width - 1), y1 = std::min(y0 + 1, g.height - 1);
            const double fx = sx - x0, fy = sy - y0;
            const double top = g.row(y0)[x0] * (1 - fx) + g.row(y0)[x1] * fx;
            const double bottom = g.row(y1)[x0] * (1 - fx) + g.row(y1)[x1] * fx;
            row[x] = uint8_t(std::lround(top * (1 - fy) + bottom * fy));
        }
    }
    return out;
}

Image PerceptualHash::centre(const Image& g, double fraction) {
    const double w = g.width * fraction, h = g.height * fraction;
    return imaging::crop(g, RectF{(g.width - w) / 2, (g.height - h) / 2, w, h});
}

uint64_t PerceptualHash::of(const Image& picture) {
    if (picture.empty())
        return 0;
    const Image g =
        picture.format == PixelFormat::Grey8 && picture.orientation == Orientation::Up ? picture : greyUpright(picture);
    const std::vector<double> thumb = thumbnail(g, pictureRect(g), kThumbSide);
    const auto& b = basis();
    // The low frequencies: B · T · Bᵗ, 8 × 8.
    std::array<std::array<double, kThumbSide>, kLowSide> partial{};
    for (int k = 0; k < kLowSide; ++k)
        for (int x = 0; x < kThumbSide; ++x) {
            double sum = 0;
            for (int y = 0; y < kThumbSide; ++y)
                sum += b[k][y] * thumb[static_cast<size_t>(y) * kThumbSide + x];
            partial[k][x] = sum;
        }
    std::array<double, kLowSide * kLowSide> low{};
    for (int k = 0; k < kLowSide; ++k)
        for (int l = 0; l < kLowSide; ++l) {
            double sum = 0;
            for (int x = 0; x < kThumbSide; ++x)
                sum += partial[k][x] * b[l][x];
            low[k * kLowSide + l] = sum;
        }
    // The median of the frequencies without the mean (the first), which only says how bright.
    std::array<double, kLowSide * kLowSide - 1> ac{};
    std::copy(low.begin() + 1, low.end(), ac.begin());
    std::nth_element(ac.begin(), ac.begin() + ac.size() / 2, ac.end());
    const double median = ac[ac.size() / 2];
    uint64_t hash = 0;
    for (int i = 1; i < kLowSide * kLowSide; ++i)
        if (low[i] > median)
            hash |= uint64_t(1) << i;
    return hash;
}

int PerceptualHash::distance(uint64_t a, uint64_t b) {
    return std::popcount(a ^ b);
}

} // namespace morvane::partner
