#pragma once
#include "store/Database.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// The pictures and recordings clients uploaded: each file under the upload folder by a
// name the service made, and a row in the service's SQLite file with who sent it.
class UploadStore {
public:
    struct Upload {
        int64_t id = 0;
        std::string uId;
        std::string pId;
        std::string tId;
        std::string storedName; // the file's name in the folder
        std::string clientName; // what the client called it (kept as data only)
        int64_t size = 0;
    };
    static std::unique_ptr<UploadStore> open(const std::filesystem::path& dbFile, const std::filesystem::path& folder);

    // Keeps the bytes under a fresh name with the extension `ext` (".png", ".wav"...).
    // The upload with its id and stored name, or nothing when it could not be kept.
    std::optional<Upload> save(Upload upload, const std::string& ext, const std::string& bytes);
    std::optional<Upload> find(int64_t id);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::shared_ptr<Database> db_;
    std::filesystem::path folder_;
};

} // namespace morvane::service
