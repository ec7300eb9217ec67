#include "SqliteAccountStore.h"

namespace morvane::service {

namespace {
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS account (id integer PRIMARY KEY AUTOINCREMENT, number text UNIQUE,
    device text UNIQUE NOT NULL, password text NOT NULL, failures integer NOT NULL DEFAULT 0,
    locked_until integer NOT NULL DEFAULT 0, profile text, headpic_name text UNIQUE, headpic text);
CREATE TABLE IF NOT EXISTS session (digest text PRIMARY KEY, account integer NOT NULL, created integer);
CREATE TABLE IF NOT EXISTS checkcode (account integer PRIMARY KEY, code_hash text, expires integer,
    issued integer, attempts integer, used integer, reset_until integer);
CREATE TABLE IF NOT EXISTS outbox (id integer PRIMARY KEY AUTOINCREMENT, number text, text text, sent integer);
CREATE TABLE IF NOT EXISTS sync_item (account integer NOT NULL, list text NOT NULL, uuid text NOT NULL,
    status integer NOT NULL, fields text NOT NULL, PRIMARY KEY (account, list, uuid));
CREATE TABLE IF NOT EXISTS sync_card (account integer PRIMARY KEY, card text NOT NULL);
CREATE TABLE IF NOT EXISTS sync_message (account integer NOT NULL, uuid text NOT NULL, status integer,
    item text NOT NULL, PRIMARY KEY (account, uuid));
)";

nlohmann::json parsed(const std::string& text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}
} // namespace

std::unique_ptr<SqliteAccountStore> SqliteAccountStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db || !db->execScript(kSchema))
        return nullptr;
    auto store = std::make_unique<SqliteAccountStore>();
    store->db_ = std::move(db);
    return store;
}

std::optional<int64_t> SqliteAccountStore::createAccount(const std::string& deviceId, const std::string& passwordHash) {
    std::lock_guard lock(db_->mutex());
    if (!db_->exec("INSERT OR IGNORE INTO account (device, password) VALUES (?, ?)", {deviceId, passwordHash}) ||
        db_->changes() != 1)
        return std::nullopt;
    return db_->lastInsertRowId();
}

std::optional<AccountStore::Account> SqliteAccountStore::accountWhere(const std::string& column,
                                                                      const SqlValue& value) {
    // `column` is one of this file's own names, never outside input.
    auto row = db_->queryOne("SELECT * FROM account WHERE " + column + " = ?", {value});
    if (!row)
        return std::nullopt;
    Account a;
    a.id = row->integer("id");
    a.number = row->text("number");
    a.deviceId = row->text("device");
    a.passwordHash = row->text("password");
    a.failures = int(row->integer("failures"));
    a.lockedUntil = row->integer("locked_until");
    return a;
}

std::optional<AccountStore::Account> SqliteAccountStore::accountByNumber(const std::string& number) {
    return accountWhere("number", number);
}
std::optional<AccountStore::Account> SqliteAccountStore::accountByDevice(const std::string& deviceId) {
    return accountWhere("device", deviceId);
}
std::optional<AccountStore::Account> SqliteAccountStore::accountById(int64_t id) {
    return accountWhere("id", id);
}

bool SqliteAccountStore::bindNumber(const std::string& deviceId, const std::string& number) {
    std::lock_guard lock(db_->mutex());
    return db_->exec("UPDATE OR IGNORE account SET number = ? WHERE device = ? AND number IS NULL",
                     {number, deviceId}) &&
           db_->changes() == 1;
}

bool SqliteAccountStore::setPasswordHash(int64_t account, const std::string& hash) {
    return db_->exec("UPDATE account SET password = ? WHERE id = ?", {hash, account});
}

bool SqliteAccountStore::setLoginFailures(int64_t account, int failures, int64_t lockedUntil) {
    return db_->exec("UPDATE account SET failures = ?, locked_until = ? WHERE id = ?",
                     {int64_t(failures), lockedUntil, account});
}

bool SqliteAccountStore::addSession(int64_t account, const std::string& identityDigest, int64_t now) {
    return db_->transaction([&] {
        return db_->exec("INSERT OR REPLACE INTO session (digest, account, created) VALUES (?, ?, ?)",
                         {identityDigest, account, now}) &&
               db_->exec("DELETE FROM session WHERE account = ? AND rowid NOT IN (SELECT rowid FROM session WHERE "
                         "account = ? ORDER BY rowid DESC LIMIT ?)",
                         {account, account, int64_t(kSessionsKept)});
    });
}

bool SqliteAccountStore::endSession(int64_t account, const std::string& identityDigest) {
    std::lock_guard lock(db_->mutex());
    return db_->exec("DELETE FROM session WHERE account = ? AND digest = ?", {account, identityDigest}) &&
           db_->changes() == 1;
}

bool SqliteAccountStore::endSessions(int64_t account) {
    return db_->exec("DELETE FROM session WHERE account = ?", {account});
}

std::optional<int64_t> SqliteAccountStore::accountOfSession(const std::string& identityDigest) {
    auto row = db_->queryOne("SELECT account FROM session WHERE digest = ?", {identityDigest});
    if (!row)
        return std::nullopt;
    return row->integer("account");
}

bool SqliteAccountStore::setCheckCode(int64_t account, const CheckCode& c) {
    return db_->exec(
        "INSERT OR REPLACE INTO checkcode (account, code_hash, expires, issued, attempts, used, "
        "reset_until) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {account, c.codeHash, c.expires, c.issued, int64_t(c.attempts), int64_t(c.used ? 1 : 0), c.resetUntil});
}

std::optional<AccountStore::CheckCode> SqliteAccountStore::checkCode(int64_t account) {
    auto row = db_->queryOne("SELECT * FROM checkcode WHERE account = ?", {account});
    if (!row)
        return std::nullopt;
    CheckCode c;
    c.codeHash = row->text("code_hash");
    c.expires = row->integer("expires");
    c.issued = row->integer("issued");
    c.attempts = int(row->integer("attempts"));
    c.used = row->integer("used") != 0;
    c.resetUntil = row->integer("reset_until");
    return c;
}

bool SqliteAccountStore::recordOutbox(const std::string& number, const std::string& text, int64_t now) {
    return db_->exec("INSERT INTO outbox (number, text, sent) VALUES (?, ?, ?)", {number, text, now});
}

bool SqliteAccountStore::setProfile(int64_t account, const nlohmann::json& profile) {
    return db_->exec("UPDATE account SET profile = ? WHERE id = ?", {profile.dump(), account});
}

nlohmann::json SqliteAccountStore::profile(int64_t account) {
    auto row = db_->queryOne("SELECT profile FROM account WHERE id = ?", {account});
    nlohmann::json value = row ? parsed(row->text("profile")) : nlohmann::json();
    return value.is_object() ? value : nlohmann::json::object();
}

bool SqliteAccountStore::setHeadPicture(int64_t account, const std::string& name, const std::string& png) {
    return db_->exec("UPDATE account SET headpic_name = ?, headpic = ? WHERE id = ?", {name, png, account});
}

std::optional<std::string> SqliteAccountStore::headPictureName(int64_t account) {
    auto row = db_->queryOne("SELECT headpic_name FROM account WHERE id = ?", {account});
    if (!row || row->isNull("headpic_name"))
        return std::nullopt;
    return row->text("headpic_name");
}

std::optional<std::string> SqliteAccountStore::headPicture(const std::string& name) {
    auto row = db_->queryOne("SELECT headpic FROM account WHERE headpic_name = ?", {name});
    if (!row || row->isNull("headpic"))
        return std::nullopt;
    return row->text("headpic");
}

bool SqliteAccountStore::putItems(int64_t account, const std::string& list, const std::vector<Item>& items) {
    return db_->transaction([&] {
        for (const Item& item : items)
            // An upsert keeps the item's place in the list.
            if (!db_->exec("INSERT INTO sync_item (account, list, uuid, status, fields) VALUES (?,?,?,?,?) "
                           "ON CONFLICT (account, list, uuid) DO UPDATE SET status = excluded.status, "
                           "fields = excluded.fields",
                           {account, list, item.uuid, int64_t(item.status), item.fields.dump()}))
                return false;
        return true;
    });
}

std::vector<AccountStore::Item> SqliteAccountStore::items(int64_t account, const std::string& list, int64_t after,
                                                          int64_t limit) {
    std::vector<Item> out;
    for (const Row& row : db_->query("SELECT rowid AS seq, uuid, status, fields FROM sync_item WHERE account = ? AND "
                                     "list = ? AND rowid > ? ORDER BY rowid LIMIT ?",
                                     {account, list, after, limit})) {
        Item item;
        item.seq = row.integer("seq");
        item.uuid = row.text("uuid");
        item.status = int(row.integer("status"));
        item.fields = parsed(row.text("fields"));
        out.push_back(std::move(item));
    }
    return out;
}

bool SqliteAccountStore::setCard(int64_t account, const nlohmann::json& card) {
    return db_->exec("INSERT OR REPLACE INTO sync_card (account, card) VALUES (?, ?)", {account, card.dump()});
}

std::optional<nlohmann::json> SqliteAccountStore::card(int64_t account) {
    auto row = db_->queryOne("SELECT card FROM sync_card WHERE account = ?", {account});
    if (!row)
        return std::nullopt;
    return parsed(row->text("card"));
}

bool SqliteAccountStore::addMessage(int64_t account, const nlohmann::json& message) {
    auto uuid = message.find("msgUUID");
    if (uuid == message.end() || !uuid->is_string())
        return false;
    auto status = message.find("messageStatus");
    return db_->exec("INSERT OR REPLACE INTO sync_message (account, uuid, status, item) VALUES (?, ?, ?, ?)",
                     {account, uuid->get<std::string>(),
                      int64_t(status != message.end() && status->is_number_integer() ? status->get<int>() : 0),
                      message.dump()});
}

bool SqliteAccountStore::setMessageStatus(int64_t account, const std::string& uuid, int status) {
    return db_->exec("UPDATE sync_message SET status = ? WHERE account = ? AND uuid = ?",
                     {int64_t(status), account, uuid});
}

std::vector<nlohmann::json> SqliteAccountStore::messages(int64_t account) {
    std::vector<nlohmann::json> out;
    for (const Row& row :
         db_->query("SELECT status, item FROM sync_message WHERE account = ? ORDER BY rowid", {account})) {
        nlohmann::json item = parsed(row.text("item"));
        if (!item.is_object())
            continue;
        item["messageStatus"] = row.integer("status");
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace morvane::service
