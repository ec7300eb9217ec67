#pragma once
#include "platform/Imaging.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvane::partner {

// The registered reference pictures and their hashes. Each picture is hashed as a client
// would send it (a small, lowest-quality grey JPEG) at a few sizes in the view, a little
// turned and enlarged, as a person's camera may show it; a query picture is the picture
// whose nearest hash is close enough, and not nearly as close to another.
class PictureIndex {
public:
    // A query is a picture when its nearest hash differs in at most this many bits...
    static constexpr int kMaxDistance = 10;
    // ...and every other picture's nearest hash differs in this many more.
    static constexpr int kLeastMargin = 3;

    struct Match {
        std::string identifier;
        int distance = 0;
    };

    // Adds a picture under an identifier (replacing one registered under it before).
    void add(const std::string& identifier, const Image& picture);
    // The registered picture the query shows, or nothing.
    std::optional<Match> recognise(const Image& query) const;
    std::optional<Match> recognise(uint64_t queryHash) const;
    size_t size() const { return identifiers_.size(); }

    // When false, hashes only the picture as it is, without the variants (the plain
    // index, to compare against).
    bool variants = true;

    // Identifiers name files: letters, digits, ".", "_" and "-", at most 64, not
    // starting with ".".
    static bool validIdentifier(const std::string& identifier);

    // The registered pictures of a folder: every PNG or JPEG file, named ID.png, ID.jpg
    // or ID.jpeg. Files that are no picture are skipped and named in `skipped`.
    static PictureIndex load(const std::filesystem::path& folder, std::vector<std::string>* skipped = nullptr);
    // Copies a picture file into the folder as ID plus its extension (replacing an
    // earlier picture of that identifier); false and the reason when the identifier is
    // not valid, the file is no picture or the copy fails.
    static bool registerPicture(const std::filesystem::path& folder, const std::string& identifier,
                                const std::filesystem::path& picture, std::string& why);

private:
    std::vector<std::string> identifiers_;
    std::vector<std::pair<uint64_t, size_t>> hashes_; // hash, index into identifiers_
};

} // namespace morvane::partner
