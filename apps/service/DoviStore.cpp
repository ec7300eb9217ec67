/*
 * Keeps the editable codes as JSON text in a dovi table, one row per identifier, with the time of
 * its last change. seed only adds identifiers that are missing, and save only rewrites rows that
 * exist, so seeding fixes the set of codes.
 */
#include "DoviStore.h"

namespace morvane::service {

std::unique_ptr<DoviStore> DoviStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS dovi (uuid text PRIMARY KEY, content text NOT NULL, "
                         "changed text DEFAULT (datetime('now')))"))
        return nullptr;
    auto store = std::make_unique<DoviStore>();
    store->db_ = std::move(db);
    return store;
}

bool DoviStore::seed(const nlohmann::json& codes) {
    if (!codes.is_object())
        return codes.is_null();
    bool ok = true;
    for (const auto& [uuid, content] : codes.items()) {
        nlohmann::json dictionary = content.is_object() ? content : nlohmann::json::object();
        dictionary["uuid"] = uuid;
        // INSERT OR IGNORE leaves the edited content of existing codes untouched. Putting the
        // insert before "&& ok" still runs every insert after one fails.
        ok = db_->exec("INSERT OR IGNORE INTO dovi (uuid, content) VALUES (?, ?)", {uuid, dictionary.dump()}) && ok;
    }
    return ok;
}

std::optional<nlohmann::json> DoviStore::content(const std::string& uuid) {
    auto row = db_->queryOne("SELECT content FROM dovi WHERE uuid = ?", {uuid});
    if (!row)
        return std::nullopt;
    auto value = nlohmann::json::parse(row->text("content"), nullptr, false);
    // Stored text that no longer parses comes back as an empty object, not as an unknown code.
    return value.is_discarded() ? nlohmann::json::object() : value;
}

bool DoviStore::save(const nlohmann::json& dictionary) {
    if (!dictionary.is_object())
        return false;
    auto it = dictionary.find("uuid");
    if (it == dictionary.end() || !it->is_string())
        return false;
    // The lock keeps other statements from running between the UPDATE and changes(). A count of 1
    // shows that the uuid existed.
    std::lock_guard lock(db_->mutex());
    return db_->exec("UPDATE dovi SET content = ?, changed = datetime('now') WHERE uuid = ?",
                     {dictionary.dump(), it->get<std::string>()}) &&
           db_->changes() == 1;
}

} // namespace morvane::service
