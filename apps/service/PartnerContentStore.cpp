/*
 * Keeps one content record per partner identifier in a partner_content table, with type defaulting
 * to 2. put replaces a whole record and find reads it back. seed loads many records from a JSON
 * file through put, stopping at the first member it cannot use.
 */
#include "PartnerContentStore.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace morvane::service {

std::unique_ptr<PartnerContentStore> PartnerContentStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS partner_content (instreetid text PRIMARY KEY, type integer NOT "
                         "NULL DEFAULT 2, content text NOT NULL)"))
        return nullptr;
    auto store = std::make_unique<PartnerContentStore>();
    store->db_ = std::move(db);
    return store;
}

bool PartnerContentStore::put(const std::string& instreetid, const Content& c) {
    // INSERT OR REPLACE makes a second put for the same identifier overwrite both type and
    // content.
    return db_->exec("INSERT OR REPLACE INTO partner_content (instreetid, type, content) VALUES (?, ?, ?)",
                     {instreetid, c.type, c.content});
}

std::optional<PartnerContentStore::Content> PartnerContentStore::find(const std::string& instreetid) {
    auto row = db_->queryOne("SELECT type, content FROM partner_content WHERE instreetid = ?", {instreetid});
    if (!row)
        return std::nullopt;
    return Content{row->integer("type"), row->text("content")};
}

bool PartnerContentStore::seed(const std::filesystem::path& jsonFile, std::string& why) {
    std::ifstream in(jsonFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The stream is checked after reading, so a missing file is reported here.
    if (!in) {
        why = "cannot read " + jsonFile.string();
        return false;
    }
    const nlohmann::json all = nlohmann::json::parse(text.str(), nullptr, false);
    if (!all.is_object()) {
        why = jsonFile.string() + " is not a JSON object of identifiers";
        return false;
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
        Content c;
        // A bare string counts as type 2: {"A": "x"} keeps type 2 with content "x".
        if (it->is_string()) {
            c.type = 2;
            c.content = it->get<std::string>();
        } else if (it->is_object() && it->contains("content") && (*it)["content"].is_string()) {
            // An object without "type" also gets 2.
            c.type = it->value("type", 2);
            c.content = (*it)["content"].get<std::string>();
        } else {
            why = jsonFile.string() + ": \"" + it.key() + "\" has no \"content\" text";
            // Members stored before the failing one stay stored; nothing is rolled back.
            return false;
        }
        if (!put(it.key(), c)) {
            why = "cannot keep the content of \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

} // namespace morvane::service
