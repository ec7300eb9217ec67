/*
 * Maps rows of the child-pattern table to ChildRegex values and back. Each method first gets the
 * table name for the cache extension, and stops with an empty, absent or false result when that
 * fails or no connection opens. Reads share readChildren and come back in rowid (stored) order.
 */
#include "scanresult/ChildRegex.h"

#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane {

ChildRegex ChildRegex::fromRow(const Row& row) {
    return {row.text("_idStr"), row.text("_regexPid"), row.text("_regexContent")};
}

// Runs one query on the given database, or on what DB::openOr yields for null, and turns every row
// into a ChildRegex; no connection gives an empty list.
static std::vector<ChildRegex> readChildren(Database* db, const std::string& sql, const SqlParams& params) {
    std::vector<ChildRegex> out;
    auto conn = DB::openOr(db);
    if (!conn)
        return out;
    for (const Row& row : conn->query(sql, params))
        out.push_back(ChildRegex::fromRow(row));
    return out;
}

std::vector<ChildRegex> ChildRegex::findChildRegexByPIDStr(const std::string& pid, const std::string& ext) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    if (!t)
        return {};
    return readChildren(nullptr, "select * from " + *t + " where _regexPid = ? order by rowid asc", {pid});
}

std::vector<ChildRegex> ChildRegex::findChildRegexByPIDStr(const std::string& pid) {
    return findChildRegexByPIDStr(pid, CacheExtension::main());
}

std::optional<ChildRegex> ChildRegex::findChildRegexByIDStr(const std::string& id, const std::string& ext) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    if (!t)
        return std::nullopt;
    // With the UNIQUE constraint that createTableSql puts on _idStr there is at most one match, so
    // limit 1 only ends the scan early.
    auto rows = readChildren(nullptr, "select * from " + *t + " where _idStr = ? order by rowid asc limit 1", {id});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<ChildRegex> ChildRegex::findAllFromDB(Database& db, const std::string& ext) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    if (!t)
        return {};
    return readChildren(&db, "select * from " + *t + " order by rowid asc", {});
}

bool ChildRegex::insertWithChildRegex(const ChildRegex& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // An id that is already stored violates the UNIQUE constraint from createTableSql; the result
    // is whatever exec reports.
    return conn->exec("insert into " + *t + " (_idStr,_regexPid,_regexContent) values(?,?,?)",
                      {r._idStr, r._regexPid, r._regexContent});
}

bool ChildRegex::updateWithChildRegex(const ChildRegex& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // Rows are found by _idStr; the owner and content are rewritten, and the id never is.
    return conn->exec("update " + *t + " set _regexPid = ?,_regexContent = ? where _idStr = ?",
                      {r._regexPid, r._regexContent, r._idStr});
}

std::optional<std::string> ChildRegex::createTableSql(const std::string& ext) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    if (!t)
        return std::nullopt;
    // IF NOT EXISTS leaves an existing table, and its columns, as they are.
    return "CREATE TABLE IF NOT EXISTS " + *t +
           " (_idStr varchar NOT NULL UNIQUE DEFAULT 1,_regexPid varchar NOT NULL DEFAULT 2,"
           "_regexContent varchar NOT NULL DEFAULT 3)";
}

std::optional<std::string> ChildRegex::dropTableSql(const std::string& ext) {
    auto t = CacheExtension::table("ChildRegexTableDB", ext);
    if (!t)
        return std::nullopt;
    return "DROP TABLE IF EXISTS " + *t;
}

} // namespace morvane
