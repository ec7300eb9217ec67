/*
 * Maps rows of the rule table to RegularContent values and back, and answers the scanner's
 * lookups. Every method first gets the table name from a cache extension, and connections come
 * from DB::openOr. A name or connection that cannot be had gives an empty list, an empty JSON
 * array, nothing or false. Rule lists come in _order descending, then in stored order.
 */
#include "scanresult/RegularContent.h"

#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane {

RegularContent RegularContent::fromRow(const Row& row) {
    RegularContent r;
    r._idStr = row.text("_idStr");
    r._regex = row.text("_regex");
    // The integer columns are narrowed to int.
    r._ifHasChildRegex = int(row.integer("_ifHasChildRegex"));
    r._htmlContent = row.text("_htmlContent");
    r._ifHasChildHtml = int(row.integer("_ifHasChildHtml"));
    r._type_en = row.text("_type_en");
    r._type_ch = row.text("_type_ch");
    r._version = int(row.integer("_version"));
    r._summary = row.text("_summary");
    r._htmlURL = row.text("_htmlURL");
    r._order = int(row.integer("_order"));
    r._codetype = row.text("_codetype");
    r._sortNumber = row.text("_sortNumber");
    r._sharetext = row.text("_sharetext");
    return r;
}

// Makes one RegularContent per row of the query, run on the given database or on what DB::openOr
// yields for null.
static std::vector<RegularContent> readRules(Database* db, const std::string& sql, const SqlParams& params) {
    std::vector<RegularContent> out;
    auto conn = DB::openOr(db);
    if (!conn)
        return out;
    for (const Row& row : conn->query(sql, params))
        out.push_back(RegularContent::fromRow(row));
    return out;
}

std::vector<RegularContent> RegularContent::findRegularContentsWithCodeType(const std::string& codeType,
                                                                            const std::string& ext) {
    auto t = CacheExtension::table("RegularContentDB", ext);
    if (!t)
        return {};
    auto rules =
        readRules(nullptr, "select * from " + *t + " where _codetype=? order by _order desc, rowid asc", {codeType});
    // Every returned rule carries exactly the code type string it was asked for.
    for (auto& r : rules)
        r._codetype = codeType;
    return rules;
}

std::vector<RegularContent> RegularContent::findAllQrCode() {
    return findRegularContentsWithCodeType("qrcode", CacheExtension::main());
}

std::vector<RegularContent> RegularContent::findAllOneDCode() {
    return findRegularContentsWithCodeType("onedcode", CacheExtension::main());
}

std::vector<RegularContent> RegularContent::findAllFromDB(Database& db, const std::string& ext) {
    auto t = CacheExtension::table("RegularContentDB", ext);
    if (!t)
        return {};
    // Same order, with no code-type filter, from the given database.
    return readRules(&db, "select * from " + *t + " order by _order desc, rowid asc", {});
}

std::optional<std::string> RegularContent::findShareContentWithTypeEN(const std::string& typeEn) {
    auto t = CacheExtension::table("RegularContentDB", CacheExtension::main());
    if (!t)
        return std::nullopt;
    auto rules = readRules(nullptr, "select * from " + *t + " where _type_en = ? order by rowid asc", {typeEn});
    if (rules.empty())
        return std::nullopt;
    // Rows are in rowid order, so the last stored row of that type wins. An empty share text is
    // returned as present, not as nothing.
    return rules.back()._sharetext;
}

nlohmann::json RegularContent::findRegularContentALL(const std::string& ext) {
    nlohmann::json out = nlohmann::json::array();
    auto t = CacheExtension::table("RegularContentDB", ext);
    auto conn = DB::openOr(nullptr);
    if (!t || !conn)
        return out;
    // One object per row in stored order, e.g. an id "a" at version 2 gives {"id":"a","ver":2}.
    for (const Row& row : conn->query("select _idStr, _version from " + *t + " order by rowid asc"))
        out.push_back({{"id", row.text("_idStr")}, {"ver", row.integer("_version")}});
    return out;
}

bool RegularContent::isExistsAtCache(const std::string& ext) const {
    auto t = CacheExtension::table("RegularContentDB", ext);
    auto conn = DB::openOr(nullptr);
    if (!t || !conn)
        return false;
    // Looks up this rule's own _idStr. The result is also false when the table or connection is
    // missing, so false does not prove the rule is absent.
    return conn->queryOne("select 1 from " + *t + " where _idStr = ?", {_idStr}).has_value();
}

bool RegularContent::insertWithRegularContent(const RegularContent& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("RegularContentDB", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // Fourteen columns are written; _scanShare and _ifClass from createTableSql are left to their
    // column defaults.
    return conn->exec("insert into " + *t +
                          " (_idStr,_regex,_ifHasChildRegex,_htmlContent,_ifHasChildHtml,_type_en,_type_ch,_version,"
                          "_summary,_htmlURL,_order,_codetype,_sortNumber,_sharetext) "
                          "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                      {r._idStr, r._regex, int64_t(r._ifHasChildRegex), r._htmlContent, int64_t(r._ifHasChildHtml),
                       r._type_en, r._type_ch, int64_t(r._version), r._summary, r._htmlURL, int64_t(r._order),
                       r._codetype, r._sortNumber, r._sharetext});
}

bool RegularContent::updateWithRegularContent(const RegularContent& r, const std::string& ext, Database* db) {
    auto t = CacheExtension::table("RegularContentDB", ext);
    auto conn = DB::openOr(db);
    if (!t || !conn)
        return false;
    // Keyed by _idStr, which this table does not make unique, so every row with that id is
    // rewritten; _scanShare and _ifClass keep their values.
    return conn->exec("update " + *t +
                          " set _regex = ?,_ifHasChildRegex = ?,_htmlContent = ?,_ifHasChildHtml = ?,_type_en = ?,"
                          "_type_ch = ?,_version = ?,_summary = ?,_htmlURL = ?,_order = ?,_codetype = ?,"
                          "_sortNumber = ?,_sharetext = ? where _idStr = ?",
                      {r._regex, int64_t(r._ifHasChildRegex), r._htmlContent, int64_t(r._ifHasChildHtml), r._type_en,
                       r._type_ch, int64_t(r._version), r._summary, r._htmlURL, int64_t(r._order), r._codetype,
                       r._sortNumber, r._sharetext, r._idStr});
}

std::optional<std::string> RegularContent::createTableSql(const std::string& ext) {
    auto t = CacheExtension::table("RegularContentDB", ext);
    if (!t)
        return std::nullopt;
    // Two columns, _scanShare and _ifClass, are created here, but fromRow does not read them and
    // neither insert nor update writes them.
    return "CREATE TABLE IF NOT EXISTS " + *t +
           " (_idStr varchar NOT NULL,_regex varchar NOT NULL,_ifHasChildRegex integer NOT NULL,"
           "_htmlContent text NOT NULL,_ifHasChildHtml integer NOT NULL,_type_en varchar NOT NULL,_type_ch varchar,"
           "_version integer DEFAULT 1,_summary varchar,_htmlURL text,_order int DEFAULT 0,"
           "_codetype varchar DEFAULT qrcode,_sortNumber text,_sharetext text,_scanShare text,_ifClass int DEFAULT 1)";
}

std::optional<std::string> RegularContent::dropTableSql(const std::string& ext) {
    auto t = CacheExtension::table("RegularContentDB", ext);
    if (!t)
        return std::nullopt;
    return "DROP TABLE IF EXISTS " + *t;
}

} // namespace morvane
