#pragma once
#include <filesystem>
#include <string>

namespace morvane {

// Unpacks a downloaded resource archive into its folder (minizip).
class ZipArchive {
public:
    // Extracts every entry of `archive` below `folder`, replacing existing files. Every
    // entry name is checked first: an absolute name, "..", a link entry or a path through
    // a link that leads out of `folder` refuses the whole archive and nothing is written.
    // False when the archive cannot be read or an entry fails.
    static bool extractAll(const std::filesystem::path& archive, const std::filesystem::path& folder,
                           std::string* error = nullptr);
};

} // namespace morvane
