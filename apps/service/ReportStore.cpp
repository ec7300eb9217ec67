/*
 * Opens the report table in the SQLite file, creating it if needed, and appends one row per
 * recorded request, stamped with the time SQLite assigns.
 */
#include "ReportStore.h"

namespace morvane::service {

std::unique_ptr<ReportStore> ReportStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    // Returns null when the open or the table creation fails, so every returned store has its
    // table.
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS report (id integer PRIMARY KEY AUTOINCREMENT, path text, "
                         "method text, query text, body text, received text DEFAULT (datetime('now')))"))
        return nullptr;
    auto store = std::make_unique<ReportStore>();
    store->db_ = std::move(db);
    return store;
}

bool ReportStore::record(const std::string& path, const std::string& method, const std::string& query,
                         const std::string& body) {
    // The values are bound parameters and are stored as given. A failed insert shows only in the
    // return value, which the handlers ignore.
    return db_->exec("INSERT INTO report (path, method, query, body) VALUES (?,?,?,?)", {path, method, query, body});
}

} // namespace morvane::service
