#pragma once
#include "store/Database.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::service {

// The feedback clients sent and the operator's answers, in the service's SQLite file.
class GuestbookStore {
public:
    struct Entry {
        int64_t id = 0;
        std::string imei;
        int64_t bid = 0;
        std::string lytext, phone, qq, email, platform, softwareversion, device, telops, rominfo;
        std::string lytime;                // "YYYY-MM-DD HH:MM:SS.0"
        std::optional<std::string> retext; // the operator's answer
    };
    static std::unique_ptr<GuestbookStore> open(const std::filesystem::path& file);

    // Keeps one feedback; its id, or 0 when it could not be kept.
    int64_t save(const Entry& entry);
    // The device's feedback, newest first, from `start`, at most `size`; `total` counts all.
    std::vector<Entry> list(const std::string& imei, int64_t start, int64_t size, int64_t& total);
    // Sets the operator's answer; false when there is no such feedback.
    bool answer(int64_t id, const std::string& retext);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
