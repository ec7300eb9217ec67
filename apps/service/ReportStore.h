#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <string>

namespace morvane::service {

// The service's SQLite file: one row per report a client sent (statistics, version
// checks, change requests), so a test or a person can read what a client reported.
class ReportStore {
public:
    static std::unique_ptr<ReportStore> open(const std::filesystem::path& file);

    bool record(const std::string& path, const std::string& method, const std::string& query, const std::string& body);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
