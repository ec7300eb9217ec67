/*
 * Runs the History and Collection statements against the store this ScanTable was built for. Each
 * call opens that store through db() and returns an empty result, 0 or false when it cannot. Lists
 * and counts add live(), so per-user rows marked deleted stay out of them. insert and update
 * report through wrote(), which keeps the last error under its own mutex for lastError(). Searches
 * take their condition from ScanSearch, and the sync methods address per-user rows by the list's
 * UUID column.
 */
#include "store/ScanTable.h"

#include "store/DB.h"
#include "store/ScanSearch.h"

namespace morvane {

// Rows recorded within the same second share a scanTime; the row id keeps their order
// stable so that paging never shows a row twice or skips one.
static const char* kNewestFirst = " ORDER BY scanTime DESC, id DESC";

// The store is opened anew on every call; a null pointer means it is unavailable, and every method
// below checks for that.
std::shared_ptr<Database> ScanTable::db() const {
    return perUser() ? UserDB::open() : DB::open();
}

std::string ScanTable::live() const {
    return perUser() ? " AND isdel<>-1" : "";
}

// There is no live() filter here, so a per-user row marked deleted is still returned.
std::vector<Row> ScanTable::byId(int64_t id) const {
    auto d = db();
    return d ? d->query("SELECT * FROM " + table_ + " WHERE id = ?", {id}) : std::vector<Row>{};
}

// Returns ok unchanged. On failure it records the database's own error, or, when d is null, a
// message naming the store that could not be opened.
bool ScanTable::wrote(bool ok, Database* d) const {
    std::lock_guard lock(errorMutex_);
    if (ok)
        lastError_.clear();
    else
        lastError_ =
            d ? d->lastError() : "the " + std::string(perUser() ? "user's" : "shared") + " database cannot be opened";
    return ok;
}

std::string ScanTable::lastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

// Through this first wrote() call, a store that cannot be opened yields 0 and records why.
int64_t ScanTable::insert(const ScanData& r, const std::string& uuid) const {
    auto d = db();
    if (!wrote(d != nullptr, d.get()))
        return 0;
    // The mutex is held from the insert through lastInsertRowId, so the returned id belongs to
    // this insert for every caller that takes the same mutex.
    std::lock_guard lock(d->mutex());
    std::string sql =
        "INSERT INTO " + table_ + " (scanType, scanCode, summary, scanType_ch, scanTime, scanDate, codeType";
    // The five values fill the placeholders in column order, with SQLite itself supplying scanTime
    // and scanDate; the per-user UUID is bound last.
    SqlParams params{sqlText(r.scanType), sqlText(r.scanCode), sqlText(r.summary), sqlText(r.scanType_ch),
                     sqlText(r.codeType)};
    if (perUser()) {
        sql +=
            ", " + uuidColumn() + ") VALUES (?, ?, ?, ?, datetime(CURRENT_TIMESTAMP,'localtime'), date('now'), ?, ?)";
        params.emplace_back(uuid);
    } else {
        sql += ") VALUES (?, ?, ?, ?, datetime(CURRENT_TIMESTAMP,'localtime'), date('now'), ?)";
    }
    if (!wrote(d->exec(sql, params), d.get()))
        return 0;
    return d->lastInsertRowId();
}

bool ScanTable::update(const ScanData& r) const {
    auto d = db();
    // Only the content fields change; the times, the UUID, the status and the sync flag stay as
    // they are.
    return wrote(d && d->exec("UPDATE " + table_ +
                                  " SET scanType = ?, scanCode = ?, summary = ?, scanType_ch = ?, codeType = ? "
                                  "WHERE id = ?",
                              {sqlText(r.scanType), sqlText(r.scanCode), sqlText(r.summary), sqlText(r.scanType_ch),
                               sqlText(r.codeType), r.m_id}),
                 d.get());
}

bool ScanTable::remove(int64_t id) const {
    auto d = db();
    if (!d)
        return false;
    // A per-user deletion only marks the row as deleted and due for sync, so the next sync carries
    // it to the service; in the shared store the row is removed. None of the three remove methods
    // goes through wrote(), so lastError is left as it was.
    if (perUser())
        return d->exec("UPDATE " + table_ + " SET isdel=-1, isNeedSync=1 WHERE id = ?", {id});
    return d->exec("DELETE FROM " + table_ + " WHERE id = ?", {id});
}

bool ScanTable::removeAll() const {
    auto d = db();
    if (!d)
        return false;
    if (perUser())
        return d->exec("UPDATE " + table_ + " SET isdel=-1, isNeedSync=1");
    return d->exec("DELETE FROM " + table_);
}

bool ScanTable::removeKind(const std::string& kindName) const {
    auto d = db();
    if (!d)
        return false;
    if (perUser())
        return d->exec("UPDATE " + table_ + " SET isdel=-1, isNeedSync=1 WHERE scanType_ch = ? AND isdel<>-1",
                       {kindName});
    return d->exec("DELETE FROM " + table_ + " WHERE scanType_ch = ?", {kindName});
}

std::vector<std::vector<Row>> ScanTable::timeGroups(const std::optional<std::string>& key, DBRange range) const {
    std::vector<std::vector<Row>> groups;
    auto d = db();
    if (!d)
        return groups;
    std::string sql = "SELECT * FROM " + table_ + " WHERE 1=1" + live();
    SqlParams params;
    if (key)
        ScanSearch::appendCondition(*d, table_, *key, sql, params);
    // SQLite reads LIMIT ?, ? as offset, then count. For example, location 40 and length 20 give
    // rows 41 to 60 of the newest-first order.
    sql += std::string(kNewestFirst) + " LIMIT ?, ?";
    params.emplace_back(int64_t(range.location));
    params.emplace_back(int64_t(range.length));
    // The page is already newest first, so grouping keeps each group newest first; the
    // groups are then put in descending date order (a NULL date sorts last).
    std::vector<std::pair<std::optional<std::string>, std::vector<Row>>> byDate;
    for (auto& row : d->query(sql, params)) {
        std::optional<std::string> date;
        if (!row.isNull("scanDate"))
            date = row.text("scanDate");
        // The search over the page's groups is linear; dates are compared as optionals, so all
        // rows with a NULL date share one group.
        auto it = std::find_if(byDate.begin(), byDate.end(), [&](auto& g) { return g.first == date; });
        if (it == byDate.end())
            byDate.emplace_back(date, std::vector<Row>{std::move(row)});
        else
            it->second.push_back(std::move(row));
    }
    // Dates compare as text, and a NULL date sorts after every other date. For example, rows dated
    // D2, D2, NULL, D1, with D2 the later date, give the groups [D2 D2], [D1], [NULL].
    std::stable_sort(byDate.begin(), byDate.end(), [](auto& a, auto& b) {
        if (!a.first || !b.first)
            return a.first.has_value() && !b.first.has_value();
        return *a.first > *b.first;
    });
    for (auto& g : byDate)
        groups.push_back(std::move(g.second));
    return groups;
}

std::vector<Row> ScanTable::kindPage(const std::string& kindName, const std::optional<std::string>& key,
                                     DBRange range) const {
    auto d = db();
    if (!d)
        return {};
    // kindName is the first bound value, ahead of any search values and the two paging values.
    std::string sql = "SELECT * FROM " + table_ + " WHERE scanType_ch = ?" + live();
    SqlParams params{kindName};
    if (key)
        ScanSearch::appendCondition(*d, table_, *key, sql, params);
    sql += std::string(kNewestFirst) + " LIMIT ?, ?";
    params.emplace_back(int64_t(range.location));
    params.emplace_back(int64_t(range.length));
    return d->query(sql, params);
}

int ScanTable::count(const std::optional<std::string>& kindName, const std::optional<std::string>& key) const {
    auto d = db();
    if (!d)
        return 0;
    // The alias _count names the column read back below; a store that cannot be opened, or a query
    // that returns no row, counts as 0.
    std::string sql = "SELECT COUNT(*) AS _count FROM " + table_ + " WHERE 1=1" + live();
    SqlParams params;
    if (kindName) {
        sql += " AND scanType_ch = ?";
        params.emplace_back(*kindName);
    }
    if (key)
        ScanSearch::appendCondition(*d, table_, *key, sql, params);
    auto row = d->queryOne(sql, params);
    return row ? int(row->integer("_count")) : 0;
}

std::vector<Row> ScanTable::all() const {
    auto d = db();
    // Returns every row in id order, including rows marked deleted.
    return d ? d->query("SELECT * FROM " + table_ + " ORDER BY id") : std::vector<Row>{};
}

bool ScanTable::hasCode(const std::optional<std::string>& code) const {
    auto d = db();
    // An absent code never matches; in the per-user store, live() leaves deleted rows out of the
    // check.
    return d && code && d->queryOne("SELECT id FROM " + table_ + " WHERE scanCode = ?" + live() + " LIMIT 1", {*code});
}

bool ScanTable::isExists(const std::string& uuid) const {
    auto d = db();
    // Unlike the lists, this lookup also finds rows marked deleted.
    return d && d->queryOne("SELECT id FROM " + table_ + " WHERE " + uuidColumn() + " = ? LIMIT 1", {uuid});
}

nlohmann::json ScanTable::pullList() const {
    nlohmann::json out = nlohmann::json::array();
    auto d = db();
    if (!d)
        return out;
    // Every row is listed, deleted ones included, with its status and its UUID (read with
    // textOrEmpty) under the list's own key names.
    for (auto& row : d->query("SELECT " + uuidColumn() + ", isdel FROM " + table_ + " ORDER BY id"))
        out.push_back({{prefix_ + "Status", row.integer("isdel")}, {uuidColumn(), row.textOrEmpty(uuidColumn())}});
    return out;
}

nlohmann::json ScanTable::syncBeans() const {
    nlohmann::json out = nlohmann::json::array();
    auto d = db();
    if (!d)
        return out;
    for (auto& row : d->query("SELECT * FROM " + table_ + " WHERE isNeedSync=1 ORDER BY id")) {
        nlohmann::json bean = {
            {prefix_ + "Status", row.integer("isdel")},         {uuidColumn(), row.textOrEmpty(uuidColumn())},
            {prefix_ + "Content", row.textOrEmpty("scanCode")}, {prefix_ + "Type_ch", row.textOrEmpty("scanType_ch")},
            {prefix_ + "Type_en", row.textOrEmpty("scanType")}, {prefix_ + "Time", row.textOrEmpty("scanTime")}};
        // The summary is "primary,secondary"; a summary that splits into any other
        // number of parts sends only its first part.
        const std::string summary = row.textOrEmpty("summary");
        std::vector<std::string> parts;
        size_t start = 0;
        // The loop pushes at least once, so parts[0] always exists. For example, "A,B" gives
        // primary A and secondary B, "A" gives primary A only, and "A,B,C" also gives primary A
        // only.
        while (true) {
            size_t comma = summary.find(',', start);
            parts.push_back(summary.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        bean["primaryField"] = parts[0];
        if (parts.size() == 2)
            bean["secondaryField"] = parts[1];
        out.push_back(std::move(bean));
    }
    return out;
}

bool ScanTable::insertSynced(const ScanData& r, const std::optional<std::string>& uuid, int isdel, bool due) const {
    auto d = db();
    // The times and the status are stored as given rather than set to now, and isNeedSync is 1
    // only when due is set.
    return d && d->exec("INSERT INTO " + table_ +
                            " (scanType, scanCode, summary, scanType_ch, scanTime, scanDate, codeType, " +
                            uuidColumn() + ", isNeedSync, isdel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {sqlText(r.scanType), sqlText(r.scanCode), sqlText(r.summary), sqlText(r.scanType_ch),
                         sqlText(r.scanTime), sqlText(r.scanDate), sqlText(r.codeType), sqlText(uuid),
                         int64_t(due ? 1 : 0), int64_t(isdel)});
}

bool ScanTable::updateSynced(const std::string& uuid, int isdel, const std::optional<std::string>& scanTime,
                             const std::optional<std::string>& scanDate) const {
    auto d = db();
    // The row is matched by UUID, not by row id; clearing isNeedSync marks it as in step.
    return d && d->exec("UPDATE " + table_ + " SET isdel = ?, scanTime = ?, scanDate = ?, isNeedSync = 0 WHERE " +
                            uuidColumn() + " = ?",
                        {int64_t(isdel), sqlText(scanTime), sqlText(scanDate), uuid});
}

bool ScanTable::updateSyncSign(const std::string& uuid) const {
    auto d = db();
    // Only the sync flag of the row with this UUID changes; its content and status stay as they
    // are.
    return d && d->exec("UPDATE " + table_ + " SET isNeedSync = 0 WHERE " + uuidColumn() + " = ?", {uuid});
}

} // namespace morvane
