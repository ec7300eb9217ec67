#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace morvane {

// How much one archive may unpack to: in all, per file, and per file against its packed
// size (a small archive that unpacks to gigabytes is refused, not unpacked).
struct ArchiveLimits {
    int64_t totalBytes = 256LL * 1024 * 1024;
    int64_t entryBytes = 64LL * 1024 * 1024;
    int64_t ratio = 100;
    // Every file may unpack to this much whatever its packed size (tiny files of one
    // repeated byte pack a thousand to one).
    static constexpr int64_t kRatioFloorBytes = 1024 * 1024;
};

// Unpacks a downloaded resource archive into its folder (minizip).
class ZipArchive {
public:
    // Extracts every entry of `archive` below `folder`, replacing existing files. Every
    // entry name is checked first: an absolute name, "..", a link entry or a path through
    // a link that leads out of `folder` refuses the whole archive and nothing is written;
    // so does a size the entries declare beyond `limits`. Each entry is streamed to a
    // temporary file beside its place and renamed over it once whole; the real sizes are
    // counted as they come, and an entry that unpacks beyond the limits (whatever it
    // declared) stops the extraction, its partial file removed. False when the archive
    // cannot be read, an entry fails or a limit is reached.
    static bool extractAll(const std::filesystem::path& archive, const std::filesystem::path& folder,
                           std::string* error = nullptr, const ArchiveLimits& limits = {});
};

} // namespace morvane
