#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// The content behind each picture the partner server recognises, by the partner's
// identifier, in the service's SQLite file.
class PartnerContentStore {
public:
    struct Content {
        int64_t type = 0; // 1: barcode digits; anything else: two-dimensional content
        std::string content;
    };
    static std::unique_ptr<PartnerContentStore> open(const std::filesystem::path& file);

    // Sets (or replaces) the content of an identifier; false when it could not be kept.
    bool put(const std::string& instreetid, const Content& content);
    std::optional<Content> find(const std::string& instreetid);
    // Every member of a JSON object {"ID": {"type": N, "content": "..."}} (a bare string
    // counts as type 2); false, and the reason, when the file is unreadable or malformed.
    bool seed(const std::filesystem::path& jsonFile, std::string& why);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
