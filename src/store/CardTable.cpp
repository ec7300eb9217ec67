/*
 * Keeps the user's card in a Card table of either the shared or the per-user database, which db()
 * picks through perUser() on every call. The per-user store keeps deleted cards as rows marked
 * isdel=-1 with a fresh createTime, and its reads skip them; the shared store deletes the row.
 * insertSynced and updateSynced write isdel and createTime as given. Removing a card also deletes
 * its image files, which are named after its guid in the documents folder.
 */
#include "store/CardTable.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Text.h"
#include "store/DB.h"
#include "store/ScanData.h"

#include <filesystem>

namespace morvane {

namespace {
const char* kNow = "datetime(CURRENT_TIMESTAMP,'localtime')";

SqlValue qqValue(const CardMessage& c) {
    // The qq text is stored with its blank characters stripped; an absent qq stays NULL.
    return c.qqCard ? SqlValue(text::stripBlankCharacter(*c.qqCard)) : SqlValue(std::monostate{});
}

// The nine text columns and the two numbers, in the order of the statements below.
SqlParams textColumns(const CardMessage& c) {
    return {sqlText(c.nameCard),    sqlText(c.jobCard),   sqlText(c.phoneNumCard), sqlText(c.companyCard),
            sqlText(c.addressCard), sqlText(c.emailCard), sqlText(c.weiboCard),    qqValue(c),
            sqlText(c.URLCard)};
}

const char* kInsert = "INSERT INTO Card (name,job,phoneNum,company,address,email,weibo,qq,url,imageNum,guid,isDefault";
// Here guid comes before imageNum, the reverse of kInsert, so update appends its parameters in a
// different order.
const char* kUpdate =
    "UPDATE Card SET "
    "name=?,job=?,phoneNum=?,company=?,address=?,email=?,weibo=?,qq=?,url=?,guid=?,imageNum=?,isDefault=?";
} // namespace

std::shared_ptr<Database> CardTable::db() const {
    return perUser() ? UserDB::open() : DB::open();
}

int64_t CardTable::lastId() const {
    auto d = db();
    if (!d)
        return -1;
    auto rows = d->query("SELECT id FROM Card");
    // The last row the query returns counts as the card; -1 means an empty table or a database
    // that did not open.
    return rows.empty() ? -1 : rows.back().integer("id");
}

bool CardTable::insert(const CardMessage& c) const {
    auto d = db();
    if (!d)
        return false;
    SqlParams p = textColumns(c);
    p.insert(p.end(), {int64_t(c.imageNum), sqlText(c.guid), int64_t(c.isDefault)});
    return d->exec(std::string(kInsert) + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", p);
}

bool CardTable::update(const CardMessage& c) const {
    auto d = db();
    if (!d)
        return false;
    // Holding the database mutex keeps the existence check and the following insert or update
    // together.
    std::lock_guard lock(d->mutex());
    if (lastId() == -1)
        return insert(c);
    SqlParams p = textColumns(c);
    p.insert(p.end(), {sqlText(c.guid), int64_t(c.imageNum), int64_t(c.isDefault)});
    std::string sql = kUpdate;
    // The statement has no WHERE, so it changes every row. The per-user store also stamps
    // createTime and clears the deleted mark, so an updated card shows again.
    if (perUser())
        sql += std::string(",createTime=") + kNow + ",isdel=0";
    return d->exec(sql, p);
}

std::vector<std::string> CardTable::imageFiles(const std::optional<std::string>& guid) {
    std::vector<std::string> out;
    // A guid comes from the service too: it may only name a file right in the folder.
    if (!guid || guid->empty() || guid->find('/') != std::string::npos || guid->find('\0') != std::string::npos)
        return out;
    // Each path must resolve directly inside documents: guid "abc" gives abc.png, abc_qr.png and
    // abc_cardMessage.png there.
    const auto documents = env().paths().documents;
    for (const char* suffix : {".png", "_qr.png", "_cardMessage.png"})
        if (auto path = confinedPath(documents, *guid + suffix); path && path->parent_path() == documents)
            out.push_back(path->string());
    return out;
}

bool CardTable::remove(const CardMessage& c) const {
    for (const auto& file : imageFiles(c.guid)) {
        std::error_code ec;
        std::filesystem::remove(file, ec); // a missing file is no failure
    }
    auto d = db();
    if (!d)
        return false;
    if (perUser())
        return d->exec(std::string("UPDATE Card SET isdel=-1,createTime=") + kNow);
    return d->exec("DELETE FROM Card WHERE id = ?", {c.m_id});
}

std::vector<Row> CardTable::all() const {
    auto d = db();
    if (!d)
        return {};
    // Ordering by descending id gives the newest card first.
    return d->query(perUser() ? "SELECT * FROM Card WHERE isdel<>-1 ORDER BY id DESC"
                              : "SELECT * FROM Card ORDER BY id DESC");
}

nlohmann::json CardTable::mergedColumns() const {
    nlohmann::json map = nlohmann::json::object();
    auto d = db();
    if (!d)
        return map;
    // All rows are merged into one object, and a later row overwrites an earlier row's value for
    // the same column, so with one card this is its column map.
    for (const Row& row : d->query("SELECT * FROM Card"))
        for (size_t i = 0; i < row.size(); ++i) {
            const SqlValue& v = row.value(i);
            if (auto n = std::get_if<int64_t>(&v))
                map[row.names()[i]] = *n;
            else if (auto s = std::get_if<std::string>(&v))
                map[row.names()[i]] = *s;
            else if (auto f = std::get_if<double>(&v))
                map[row.names()[i]] = *f;
            else
                map[row.names()[i]] = nullptr;
        }
    return map;
}

bool CardTable::insertSynced(const CardMessage& c, int isdel, const std::optional<std::string>& createTime) const {
    auto d = db();
    if (!d)
        return false;
    SqlParams p = textColumns(c);
    p.insert(p.end(),
             {int64_t(c.imageNum), sqlText(c.guid), int64_t(c.isDefault), int64_t(isdel), sqlText(createTime)});
    // The fourteen placeholders are the twelve card values followed by isdel and createTime.
    return d->exec(std::string(kInsert) + ",isdel,createTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", p);
}

bool CardTable::updateSynced(const CardMessage& c, int isdel, const std::optional<std::string>& createTime) const {
    auto d = db();
    if (!d)
        return false;
    SqlParams p = textColumns(c);
    p.insert(p.end(),
             {sqlText(c.guid), int64_t(c.imageNum), int64_t(c.isDefault), int64_t(isdel), sqlText(createTime)});
    // Like update, this has no WHERE and writes every row, here with the given isdel and
    // createTime.
    return d->exec(std::string(kUpdate) + ",isdel=?,createTime=?", p);
}

} // namespace morvane
