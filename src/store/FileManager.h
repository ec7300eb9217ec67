#pragma once
#include <string>

namespace morvane {

class FileManager {
public:
    // Creates one folder (no intermediate folders); true when it exists afterwards.
    static bool createFolder(const std::string& path);
    // Whether the path exists, after making sure documents/user exists.
    static bool isFolderExist(const std::string& path);
};

} // namespace morvane
