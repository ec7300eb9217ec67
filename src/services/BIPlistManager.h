#pragma once
#include <filesystem>

namespace morvane {

// The statistics counter file "BI.plist" in the documents directory.
class BIPlistManager {
public:
    // Copies the resource "BI.plist" to the documents directory unless it is there.
    static bool copyItemToDocument();
    // Deletes the file when it exists; true when it is gone.
    static bool deletePListWithPath(const std::filesystem::path& path);

    static constexpr const char* kFileName = "BI.plist";
};

} // namespace morvane
