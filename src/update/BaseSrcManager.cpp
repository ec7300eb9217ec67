/*
 * Maps rows of a cache's resource index to BaseSrcManager records and back, and builds the SQL
 * that creates or drops that table. Every operation first resolves the table name from "baseSrc"
 * and the cache extension. When that yields nothing, or no connection is available, writes return
 * false, reads return an empty list and the SQL builders return nothing. A caller can pass its own
 * connection to insert and update, for example one already inside a transaction.
 */
#include "update/BaseSrcManager.h"

#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane {

BaseSrcManager BaseSrcManager::fromRow(const Row& row) {
    BaseSrcManager r;
    // _id is read with text and the other columns with textOrEmpty, so a NULL there, such as a
    // NULL _baseurl, becomes an empty string.
    r.mid = row.text("_id");
    r.pid = row.textOrEmpty("_pid");
    r.type = row.textOrEmpty("_type");
    r.baseUrl = row.textOrEmpty("_baseurl");
    r.fileName = row.textOrEmpty("_filename");
    r.version = int(row.integer("_version"));
    return r;
}

bool BaseSrcManager::insertWithBaseSrc(const BaseSrcManager& r, const std::string& ext, Database* db,
                                       bool nullBaseUrl) {
    auto t = CacheExtension::table("baseSrc", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // NULL is written only when asked for and the URL is empty; an empty URL without nullBaseUrl
    // is stored as the empty string.
    SqlValue base = nullBaseUrl && r.baseUrl.empty() ? SqlValue{} : SqlValue{r.baseUrl};
    return conn->exec("INSERT INTO " + *t + " (_id, _pid,_type, _baseurl, _filename, _version) values (?,?,?,?,?,?)",
                      {r.mid, r.pid, r.type, base, r.fileName, int64_t(r.version)});
}

bool BaseSrcManager::updataBaseSrc(const BaseSrcManager& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("baseSrc", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // Rows are matched on _id, the primary key, so an unknown mid changes no row. An empty baseUrl
    // is written here as "" and never as NULL.
    return conn->exec("UPDATE " + *t + " SET _pid=?,_type=?,_baseurl=?,_filename=?,_version=? WHERE _id=?",
                      {r.pid, r.type, r.baseUrl, r.fileName, int64_t(r.version), r.mid});
}

std::vector<BaseSrcManager> BaseSrcManager::findAll(const std::string& ext) {
    auto conn = DB::openOr(nullptr);
    // Without a connection the result is an empty list, the same as an empty table.
    return conn ? findAllFromDB(*conn, ext) : std::vector<BaseSrcManager>{};
}

std::vector<BaseSrcManager> BaseSrcManager::findAllFromDB(Database& db, const std::string& ext) {
    std::vector<BaseSrcManager> out;
    auto t = CacheExtension::table("baseSrc", ext);
    if (!t)
        return out;
    // Sorting by rowid keeps the listing order the same between calls.
    for (const Row& row : db.query("select * from " + *t + " order by rowid asc"))
        out.push_back(fromRow(row));
    return out;
}

nlohmann::json BaseSrcManager::findAllforUpdate(const std::string& ext) {
    nlohmann::json out = nlohmann::json::array();
    // One entry per row, for example {"id": "a1", "ver": 3}. An empty table or no connection gives
    // an empty array rather than null.
    for (const auto& r : findAll(ext))
        out.push_back({{"id", r.mid}, {"ver", r.version}});
    return out;
}

int BaseSrcManager::indexAtArray(const std::vector<BaseSrcManager>& list) const {
    // A linear scan that compares mid only; with duplicate mids the earliest index wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].mid == mid)
            return int(i);
    return -1;
}

std::optional<std::string> BaseSrcManager::createTableSql(const std::string& ext) {
    auto t = CacheExtension::table("baseSrc", ext);
    if (!t)
        return std::nullopt;
    return "CREATE TABLE IF NOT EXISTS " + *t +
           " (\"_id\" varchar NOT NULL PRIMARY KEY UNIQUE,\"_pid\" varchar,\"_type\" varchar,\"_baseurl\" varchar,"
           "\"_filename\" varchar,\"_version\" integer)";
}

std::optional<std::string> BaseSrcManager::dropTableSql(const std::string& ext) {
    auto t = CacheExtension::table("baseSrc", ext);
    if (!t)
        return std::nullopt;
    return "DROP TABLE IF EXISTS " + *t;
}

} // namespace morvane
