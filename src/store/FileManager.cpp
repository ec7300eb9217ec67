/*
 * Folder helpers over std::filesystem that report failures through error codes instead of
 * exceptions.
 */
#include "store/FileManager.h"

#include "platform/Environment.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace morvane {

bool FileManager::createFolder(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directory(path, ec);
    return fs::is_directory(path, ec);
}

bool FileManager::isFolderExist(const std::string& path) {
    // Runs whatever path is asked about, so every existence check also creates documents/user.
    createFolder((env().paths().documents / "user").string());
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace morvane
