/*
 * Keeps one row per account and microblog interface in the weibo_binding table, keyed on both, and
 * reads that row back.
 */
#include "WeiboBindingStore.h"

namespace morvane::service {

std::unique_ptr<WeiboBindingStore> WeiboBindingStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    // The two-column key allows one binding per account and interface; changed takes the insert
    // time by default.
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS weibo_binding (accountNumber text NOT NULL, interfaceName text "
                         "NOT NULL, imei text, token text, expireTime text, platform text, changed text DEFAULT "
                         "(datetime('now')), PRIMARY KEY (accountNumber, interfaceName))"))
        return nullptr;
    auto store = std::make_unique<WeiboBindingStore>();
    store->db_ = std::move(db);
    return store;
}

bool WeiboBindingStore::bind(const Binding& b) {
    // INSERT OR REPLACE deletes the earlier row with the same key and inserts a new one, so every
    // column, changed included, takes new values.
    return db_->exec("INSERT OR REPLACE INTO weibo_binding (accountNumber, interfaceName, imei, token, expireTime, "
                     "platform) VALUES (?, ?, ?, ?, ?, ?)",
                     {b.accountNumber, b.interfaceName, b.imei, b.token, b.expireTime, b.platform});
}

std::optional<WeiboBindingStore::Binding> WeiboBindingStore::binding(const std::string& accountNumber,
                                                                     const std::string& interfaceName) {
    auto row = db_->queryOne("SELECT * FROM weibo_binding WHERE accountNumber = ? AND interfaceName = ?",
                             {accountNumber, interfaceName});
    if (!row)
        return std::nullopt;
    // NULL columns come back as empty text; the changed time is not returned.
    return Binding{row->textOrEmpty("imei"),  row->textOrEmpty("accountNumber"), row->textOrEmpty("interfaceName"),
                   row->textOrEmpty("token"), row->textOrEmpty("expireTime"),    row->textOrEmpty("platform")};
}

} // namespace morvane::service
