/*
 * Maps rows of the replacement table to InsteadRegular values and back, each against the table
 * that CacheExtension names for the given extension. Reads go through readInsteads and come back
 * in rowid order. Any method whose table name or connection cannot be had returns an empty list,
 * nothing or false.
 */
#include "scanresult/InsteadRegular.h"

#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane {

InsteadRegular InsteadRegular::fromRow(const Row& row) {
    InsteadRegular r;
    r._idStr = row.text("_idStr");
    r._regexGroupID = int(row.integer("_regexGroupID"));
    r._regexReplaceName = row.text("_regexReplaceName");
    r._regexPid = row.text("_regexPid");
    return r;
}

// Runs the query on the given database, or on what DB::openOr gives for null, and makes one
// InsteadRegular per row.
static std::vector<InsteadRegular> readInsteads(Database* db, const std::string& sql, const SqlParams& params) {
    std::vector<InsteadRegular> out;
    auto conn = DB::openOr(db);
    if (!conn)
        return out;
    for (const Row& row : conn->query(sql, params))
        out.push_back(InsteadRegular::fromRow(row));
    return out;
}

std::vector<InsteadRegular> InsteadRegular::findInsteadsFrom(const std::string& ext, const std::string& ruleId,
                                                             bool haveChild) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    auto c = CacheExtension::table("ChildRegexTableDB", ext);
    // Both table names must resolve, even when only the replacement table is queried.
    if (!t || !c)
        return {};
    if (!haveChild)
        return readInsteads(nullptr, "select * from " + *t + " where _regexPid = ? order by rowid asc", {ruleId});
    // The subquery gathers the ids of the rule's child patterns. Ordering by the replacement
    // table's rowid interleaves their replacements in stored order rather than child by child.
    return readInsteads(nullptr,
                        "select * from " + *t + " where _regexPid in (select _idStr from " + *c +
                            " where _regexPid = ?) order by rowid asc",
                        {ruleId});
}

std::vector<InsteadRegular> InsteadRegular::findRegexReplaceNameByPIDStr(const std::string& ownerId,
                                                                         const std::string& ext) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    if (!t)
        return {};
    // The owner may be a rule without children or a child pattern.
    return readInsteads(nullptr, "select * from " + *t + " where _regexPid = ? order by rowid asc", {ownerId});
}

std::vector<InsteadRegular> InsteadRegular::findRegexReplaceNameByPIDStr(const std::string& ownerId) {
    return findRegexReplaceNameByPIDStr(ownerId, CacheExtension::main());
}

std::vector<InsteadRegular> InsteadRegular::findRegexReplaceNameByIDStr(const std::string& id, const std::string& ext) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    if (!t)
        return {};
    // This returns a list because the table puts no UNIQUE on _idStr.
    return readInsteads(nullptr, "select * from " + *t + " where _idStr = ? order by rowid asc", {id});
}

std::vector<InsteadRegular> InsteadRegular::findAllFromDB(Database& db, const std::string& ext) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    if (!t)
        return {};
    return readInsteads(&db, "select * from " + *t + " order by rowid asc", {});
}

bool InsteadRegular::insertWithInsteadRegular(const InsteadRegular& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // The group id is widened to int64_t for binding.
    return conn->exec("insert into " + *t + " (_idStr,_regexGroupID,_regexReplaceName,_regexPid) values(?,?,?,?)",
                      {r._idStr, int64_t(r._regexGroupID), r._regexReplaceName, r._regexPid});
}

bool InsteadRegular::updateWithInsteadRegular(const InsteadRegular& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // Keyed by _idStr, which is not unique here, so every row with that id takes the new values.
    return conn->exec("update " + *t + " set _regexGroupID = ?,_regexReplaceName = ?,_regexPid = ? where _idStr = ?",
                      {int64_t(r._regexGroupID), r._regexReplaceName, r._regexPid, r._idStr});
}

std::optional<std::string> InsteadRegular::createTableSql(const std::string& ext) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    if (!t)
        return std::nullopt;
    // Only _idStr and _regexPid are NOT NULL; the group id and the name may be absent.
    return "CREATE TABLE IF NOT EXISTS " + *t +
           " (_idStr varchar NOT NULL,_regexGroupID integer,_regexReplaceName varchar,_regexPid varchar NOT NULL)";
}

std::optional<std::string> InsteadRegular::dropTableSql(const std::string& ext) {
    auto t = CacheExtension::table("InsteadRegularTableDB", ext);
    if (!t)
        return std::nullopt;
    return "DROP TABLE IF EXISTS " + *t;
}

} // namespace morvane
