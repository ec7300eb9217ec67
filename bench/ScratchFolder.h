#pragma once
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

// The scratch folder of one benchmark process, in the temporary directory: made on the
// first call (each later call returns the same one) and removed when the process ends,
// after every benchmark has run.
inline std::filesystem::path scratchFolder(const std::string& prefix) {
    struct Folder {
        std::filesystem::path path;
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder{[&] {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        return std::filesystem::path(::mkdtemp(name.data()) ? name : std::string());
    }()};
    return folder.path;
}
