/*
 * Runs the Message table statements against the shared or per-user database, which is chosen by
 * the store the table was built for and opened again on each call. Local pushes go through insert,
 * and the sync exchange goes through messageList, isExists, insertSynced and updateSynced.
 * Deletion only sets isdel to -1, so lists and counts filter on isdel<>-1. messageList does not
 * apply that filter, so deleted statuses still reach the service.
 */
#include "store/MessageTable.h"

#include "store/DB.h"
#include "store/ScanData.h"

namespace morvane {

namespace {
// The column list is left open after msgUUID so that insert can close it as it is, while
// insertSynced adds isdel first.
const char* kInsert = "INSERT INTO Message (_authorid, _author, _receiverid, _title, _content,_htmlURL,_dateline,_type,"
                      "_isreaded,_date,_time,msgUUID";

// The first eight bound values, in column order, shared by both inserts; each optional text goes
// through sqlText.
SqlParams leadingColumns(const MessageData& m) {
    return {m._authorid,         sqlText(m._author),  m._receiverid,        sqlText(m._title),
            sqlText(m._content), sqlText(m._htmlurl), sqlText(m._dateline), sqlText(m._type)};
}
} // namespace

std::shared_ptr<Database> MessageTable::db() const {
    // Callers treat a null database as failure and return 0, false or an empty result.
    return perUser() ? UserDB::open() : DB::open();
}

int64_t MessageTable::insert(const MessageData& m) const {
    auto d = db();
    if (!d)
        return 0;
    // Holding the connection lock keeps another thread's write from slipping in before
    // lastInsertRowId, which must return this insert's id.
    std::lock_guard lock(d->mutex());
    SqlParams p = leadingColumns(m);
    // _isreaded, _date taken from the date line (the whole line when it has no blank), and
    // msgUUID; isdel is not set by this statement.
    p.insert(p.end(), {int64_t(m._isreaded), MessageData::datePart(m._dateline.value_or("")), sqlText(m.msgUUID)});
    // Twelve columns but eleven placeholders: strftime fills _time with the local "HH:MM" of the
    // insert.
    if (!d->exec(std::string(kInsert) + ") values (?,?,?,?,?,?,?,?,?,?,strftime('%H:%M','now','localtime'),?)", p))
        return 0;
    return d->lastInsertRowId();
}

bool MessageTable::markRead(const MessageData& m) const {
    auto d = db();
    if (!d)
        return false;
    // In the per-user store the read flag is also written as the status, so messageList reports a
    // read message as 1.
    if (perUser())
        return d->exec("UPDATE Message SET _isReaded=?,isdel=? WHERE _id=?",
                       {int64_t(m._isreaded), int64_t(m._isreaded), m._id});
    // SQLite matches column names without regard to case, so _isReaded names the _isreaded column.
    return d->exec("UPDATE Message SET _isReaded=? WHERE _id=?", {int64_t(m._isreaded), m._id});
}

bool MessageTable::remove(const MessageData& m) const {
    auto d = db();
    // A soft delete: the row stays, so its msgUUID and status -1 still go out through messageList.
    return d && d->exec("UPDATE Message SET isdel=-1 WHERE _id = ?", {m._id});
}

std::vector<std::vector<Row>> MessageTable::dateGroups() const {
    std::vector<std::vector<Row>> groups;
    auto d = db();
    if (!d)
        return groups;
    // The lock is held across the date query and every group query, so writes from other threads
    // cannot change the rows between them.
    std::lock_guard lock(d->mutex());
    const char* group = perUser() ? "SELECT * FROM Message WHERE isdel<>-1 and _date = ? ORDER BY _dateline DESC"
                                  : "SELECT * FROM Message WHERE _date = ? AND isdel<>-1 ORDER BY _dateline DESC";
    // Each distinct live _date, newest first by SQLite's ordering of the stored values.
    for (const Row& date : d->query("SELECT _date FROM Message WHERE isdel<>-1 GROUP BY _date ORDER BY _date DESC")) {
        // A row without a date forms no group (no row equals NULL).
        auto rows = d->query(group, {date.isNull("_date") ? SqlValue(std::monostate{}) : SqlValue(date.text("_date"))});
        // Drops the empty result that a NULL date always produces.
        if (!rows.empty())
            groups.push_back(std::move(rows));
    }
    return groups;
}

std::vector<Row> MessageTable::byId(int64_t id) const {
    auto d = db();
    // An unopened database and a deleted row both give an empty list.
    return d ? d->query("SELECT * FROM Message WHERE _id = ? AND isdel<>-1", {id}) : std::vector<Row>{};
}

int MessageTable::newCount() const {
    auto d = db();
    if (!d)
        return 0;
    // Counts only rows that are both unread and not deleted.
    auto row = d->queryOne("SELECT COUNT(*) AS _count FROM Message where _isreaded=0 and isdel<>-1");
    return row ? int(row->integer("_count")) : 0;
}

nlohmann::json MessageTable::messageList() const {
    nlohmann::json list = nlohmann::json::array();
    auto d = db();
    if (!d)
        return list;
    // Deleted rows are included, so the service also learns of deletions.
    for (const Row& row : d->query("SELECT msgUUID,_isreaded,isdel FROM Message WHERE msgUUID is not null"))
        list.push_back({{"messageStatus", row.integer("isdel")}, {"messageUUID", row.text("msgUUID")}});
    return list;
}

bool MessageTable::isExists(const std::string& uuid) const {
    auto d = db();
    // Matches any row with this UUID, deleted rows included, so a message deleted here is not
    // inserted again.
    return d && d->queryOne("SELECT msgUUID FROM Message WHERE msgUUID=?", {uuid}).has_value();
}

bool MessageTable::insertSynced(const MessageData& m) const {
    auto d = db();
    if (!d)
        return false;
    const std::string dateline = m._dateline.value_or("");
    SqlParams p = leadingColumns(m);
    // _isreaded is 1 only when the status is 1; a status of -1 stores _isreaded 0 and isdel -1.
    p.insert(p.end(), {int64_t(m.isdel == 1 ? 1 : 0), MessageData::datePart(dateline), MessageData::timePart(dateline),
                       sqlText(m.msgUUID), int64_t(m.isdel)});
    // Thirteen placeholders for the twelve shared columns plus isdel.
    return d->exec(std::string(kInsert) + ",isdel) values (?,?,?,?,?,?,?,?,?,?,?,?,?)", p);
}

bool MessageTable::updateSynced(const MessageData& m) const {
    auto d = db();
    // Without a msgUUID no row can be matched, so this returns false before writing anything.
    if (!d || !m.msgUUID)
        return false;
    const std::string dateline = m._dateline.value_or("");
    // Only the date fields, the read flag and the status change; title, content and the other
    // fields keep their first stored values.
    return d->exec("UPDATE Message SET _dateline=?,_date=?,_time=?,_isreaded=?,isdel=? WHERE msgUUID = ?",
                   {sqlText(m._dateline), MessageData::datePart(dateline), MessageData::timePart(dateline),
                    int64_t(m.isdel == 1 ? 1 : 0), int64_t(m.isdel), *m.msgUUID});
}

} // namespace morvane
