/*
 * Keeps device tokens and pushed texts in two SQLite tables, alongside an in-memory push counter
 * guarded by mutex_. push bumps the counter and wakes every waiter. A waiter compares the counter
 * with a count it read earlier to tell whether anything arrived.
 */
#include "PushStore.h"

#include <chrono>

namespace morvane::service {

std::unique_ptr<PushStore> PushStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db ||
        !db->exec("CREATE TABLE IF NOT EXISTS push_token (token text PRIMARY KEY, imei text, registered text "
                  "DEFAULT (datetime('now')))") ||
        !db->exec("CREATE TABLE IF NOT EXISTS push_message (id INTEGER PRIMARY KEY AUTOINCREMENT, token text NOT "
                  "NULL, text text NOT NULL, sent text DEFAULT (datetime('now')))"))
        return nullptr;
    auto store = std::make_unique<PushStore>();
    store->db_ = std::move(db);
    return store;
}

bool PushStore::registerToken(const std::string& imei, const std::string& token) {
    // INSERT OR REPLACE makes a repeated registration replace the row, with the new imei and a
    // fresh registered time, instead of failing.
    return db_->exec("INSERT OR REPLACE INTO push_token (token, imei) VALUES (?, ?)", {token, imei});
}

bool PushStore::isRegistered(const std::string& token) {
    return db_->queryOne("SELECT token FROM push_token WHERE token = ?", {token}).has_value();
}

int64_t PushStore::push(const std::string& token, const std::string& text) {
    if (!isRegistered(token) || !db_->exec("INSERT INTO push_message (token, text) VALUES (?, ?)", {token, text}))
        return 0;
    // The id comes from the AUTOINCREMENT key, so it grows with each push and is never reused;
    // streams rely on this to resume.
    const int64_t id = db_->lastInsertRowId();
    {
        std::lock_guard lock(mutex_);
        // The counter counts pushes since this store was opened, not rows; it starts at 0 whatever
        // the table already holds.
        ++count_;
    }
    // Notifying after the lock is released lets the woken waiters take the mutex at once.
    changed_.notify_all();
    return id;
}

std::vector<PushStore::Pushed> PushStore::after(const std::string& token, int64_t afterId) {
    std::vector<Pushed> out;
    for (const auto& row :
         db_->query("SELECT id, text FROM push_message WHERE token = ? AND id > ? ORDER BY id", {token, afterId}))
        out.push_back({row.integer("id"), row.text("text")});
    return out;
}

int64_t PushStore::pushCount() {
    std::lock_guard lock(mutex_);
    return count_;
}

bool PushStore::waitForPush(int64_t seenCount, int ms) {
    std::unique_lock lock(mutex_);
    // The predicate makes spurious wakeups harmless, and it returns true at once if the count
    // already differs from seenCount.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count_ != seenCount; });
}

} // namespace morvane::service
