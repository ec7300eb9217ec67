/*
 * Keeps a payment table in the SQLite file, creating it on open when absent; record appends one
 * row per answer and count tallies rows by status.
 */
#include "PaymentStore.h"

namespace morvane::service {

std::unique_ptr<PaymentStore> PaymentStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    // Returns null when the open or the table creation fails, so every returned store has its
    // table. The paid column defaults to the insert time.
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS payment (id integer PRIMARY KEY AUTOINCREMENT, "
                         "order_string text NOT NULL, status integer NOT NULL, "
                         "paid text DEFAULT (datetime('now')))"))
        return nullptr;
    auto store = std::make_unique<PaymentStore>();
    store->db_ = std::move(db);
    return store;
}

bool PaymentStore::record(const std::string& order, int status) {
    return db_->exec("INSERT INTO payment (order_string, status) VALUES (?, ?)", {order, int64_t(status)});
}

int64_t PaymentStore::count(int status) {
    auto row = db_->queryOne("SELECT count(*) AS n FROM payment WHERE status = ?", {int64_t(status)});
    // If no row comes back, the count is 0.
    return row ? row->integer("n") : 0;
}

} // namespace morvane::service
