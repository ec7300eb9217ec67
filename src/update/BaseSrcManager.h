#pragma once
#include "store/Database.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One row of the resource index (table baseSrc + cache extension): where a page or
// picture of a cache lives and which version of it the cache holds. Reads and writes go
// to the shared connection unless a connection is given.
class BaseSrcManager {
public:
    std::string mid;      // _id
    std::string pid;      // _pid
    std::string type;     // _type: folder below the cache folder
    std::string baseUrl;  // _baseurl: "" for files from the package
    std::string fileName; // _filename
    int version = 0;      // _version

    static BaseSrcManager fromRow(const Row& row);

    // Inserts the row; a record with an empty baseUrl and `nullBaseUrl` stores NULL
    // (the shop's package files).
    static bool insertWithBaseSrc(const BaseSrcManager& record, const std::string& ext, Database* db = nullptr,
                                  bool nullBaseUrl = false);
    static bool updataBaseSrc(const BaseSrcManager& record, const std::string& ext, Database* db = nullptr);
    static std::vector<BaseSrcManager> findAll(const std::string& ext);
    static std::vector<BaseSrcManager> findAllFromDB(Database& db, const std::string& ext);
    // [{"id": _id, "ver": _version}, ...] in row order.
    static nlohmann::json findAllforUpdate(const std::string& ext);

    // The position of the first record with the same mid, or -1.
    int indexAtArray(const std::vector<BaseSrcManager>& list) const;

    static std::optional<std::string> createTableSql(const std::string& ext);
    static std::optional<std::string> dropTableSql(const std::string& ext);
};

} // namespace morvane
