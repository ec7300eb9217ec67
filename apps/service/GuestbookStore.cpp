/*
 * Keeps client feedback in a guestbook table, with the operator's answer in the same row. Ids come
 * from AUTOINCREMENT, so save returns the new row's id and answer addresses a row by it. list
 * pages one device's rows by imei.
 */
#include "GuestbookStore.h"

namespace morvane::service {

std::unique_ptr<GuestbookStore> GuestbookStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS guestbook (id INTEGER PRIMARY KEY AUTOINCREMENT, imei text NOT "
                         "NULL, bid integer, lytext text, phone text, qq text, email text, platform text, "
                         "softwareversion text, device text, telops text, rominfo text, lytime text DEFAULT "
                         "(datetime('now') || '.0'), retext text)"))
        return nullptr;
    auto store = std::make_unique<GuestbookStore>();
    store->db_ = std::move(db);
    return store;
}

int64_t GuestbookStore::save(const Entry& e) {
    if (!db_->exec("INSERT INTO guestbook (imei, bid, lytext, phone, qq, email, platform, softwareversion, device, "
                   "telops, rominfo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {e.imei, e.bid, e.lytext, e.phone, e.qq, e.email, e.platform, e.softwareversion, e.device, e.telops,
                    e.rominfo}))
        return 0;
    // AUTOINCREMENT ids start at 1, which leaves 0 free to signal a failed insert.
    return db_->lastInsertRowId();
}

std::vector<GuestbookStore::Entry> GuestbookStore::list(const std::string& imei, int64_t start, int64_t size,
                                                        int64_t& total) {
    auto count = db_->queryOne("SELECT count(*) AS n FROM guestbook WHERE imei = ?", {imei});
    // The count is a separate query, so total covers every row of the device even when the page is
    // shorter.
    total = count ? count->integer("n") : 0;
    std::vector<Entry> out;
    for (const auto& row :
         db_->query("SELECT * FROM guestbook WHERE imei = ? ORDER BY id DESC LIMIT ? OFFSET ?", {imei, size, start})) {
        // platform, softwareversion, device, telops and rominfo are not read back and stay empty
        // in listed entries.
        Entry e;
        e.id = row.integer("id");
        e.imei = row.text("imei");
        e.bid = row.integer("bid");
        e.lytext = row.text("lytext");
        e.phone = row.text("phone");
        e.qq = row.text("qq");
        e.email = row.text("email");
        e.lytime = row.text("lytime");
        e.retext = row.optionalText("retext");
        out.push_back(std::move(e));
    }
    return out;
}

bool GuestbookStore::answer(int64_t id, const std::string& retext) {
    // changes() of 1 shows that the id existed; answering again replaces the earlier answer.
    return db_->exec("UPDATE guestbook SET retext = ? WHERE id = ?", {retext, id}) && db_->changes() == 1;
}

} // namespace morvane::service
