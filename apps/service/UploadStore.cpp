/*
 * Keeps uploaded files in a folder and one row per file in the uploads table. open makes the
 * folder and the table. save writes the file first and the row second, and removes the file when
 * the row cannot be added, so a failed save leaves no row.
 */
#include "UploadStore.h"

#include "platform/FileUtil.h"
#include "platform/Uuid.h"

namespace morvane::service {

std::unique_ptr<UploadStore> UploadStore::open(const std::filesystem::path& dbFile,
                                               const std::filesystem::path& folder) {
    std::error_code ec;
    // An existing folder is not an error; only a failure to create it stops the open.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return nullptr;
    auto db = Database::open(dbFile);
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, uId text, pId "
                         "text, tId text, storedName text NOT NULL, clientName text, size integer, uploaded text "
                         "DEFAULT (datetime('now')))"))
        return nullptr;
    auto store = std::make_unique<UploadStore>();
    store->db_ = std::move(db);
    store->folder_ = folder;
    return store;
}

std::optional<UploadStore::Upload> UploadStore::save(Upload u, const std::string& ext, const std::string& bytes) {
    // The stored name is a fresh UUID plus the extension kindOf chose, so nothing the client sent
    // reaches the path.
    u.storedName = randomUuid() + ext;
    u.size = static_cast<int64_t>(bytes.size());
    const auto file = folder_ / u.storedName;
    if (!writeFileAtomic(file, bytes, 0600))
        return std::nullopt;
    if (!db_->exec("INSERT INTO uploads (uId, pId, tId, storedName, clientName, size) VALUES (?, ?, ?, ?, ?, ?)",
                   {u.uId, u.pId, u.tId, u.storedName, u.clientName, u.size})) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return std::nullopt;
    }
    // The id is the row id of the insert just made.
    u.id = db_->lastInsertRowId();
    return u;
}

std::optional<UploadStore::Upload> UploadStore::find(int64_t id) {
    auto row = db_->queryOne("SELECT * FROM uploads WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    Upload u;
    // The upload time column is not read back.
    u.id = row->integer("id");
    u.uId = row->text("uId");
    u.pId = row->text("pId");
    u.tId = row->text("tId");
    u.storedName = row->text("storedName");
    u.clientName = row->text("clientName");
    u.size = row->integer("size");
    return u;
}

} // namespace morvane::service
