/*
 * Keeps the state of the test authorisation server in three SQLite tables: codes, tokens and
 * received posts. A code is issued for a redirect address and an open id, then redeemed once for a
 * token pair. Each refresh retires the pair it names and issues a new one for the same open id.
 * openidOf accepts only tokens still marked valid, so expireAll pushes clients through refresh.
 * redeemCode and refresh hold the database mutex across their read and update, so these two steps
 * are not interleaved with other holders of that mutex.
 */
#include "TencentWeiboStore.h"

#include "platform/Uuid.h"

namespace morvane::service {

namespace {
// Reported as expires_in with every token; it is neither stored nor checked, so a token stays
// usable until its valid flag is cleared.
constexpr int kExpiresIn = 604800;
// A random token: the characters of a fresh UUID with the dashes dropped and letters lower-cased;
// a UUID in its usual 36-character form gives 32.
std::string token() {
    std::string t;
    for (char c : randomUuid())
        if (c != '-')
            t += char(std::tolower(static_cast<unsigned char>(c)));
    return t;
}
} // namespace

std::unique_ptr<TencentWeiboStore> TencentWeiboStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    // A failure to open the file or to create any table yields no store.
    if (!db || !db->execScript(
                   "CREATE TABLE IF NOT EXISTS tencent_code (code text PRIMARY KEY, redirect_uri text, openid text, "
                   "used integer DEFAULT 0);"
                   "CREATE TABLE IF NOT EXISTS tencent_token (access_token text PRIMARY KEY, refresh_token text, "
                   "openid text, valid integer DEFAULT 1);"
                   "CREATE TABLE IF NOT EXISTS tencent_post (id integer PRIMARY KEY AUTOINCREMENT, openid text, "
                   "content text, clientip text, syncflag text, jing text, wei text, pic_type text, pic_bytes "
                   "integer);"))
        return nullptr;
    auto store = std::make_unique<TencentWeiboStore>();
    store->db_ = std::move(db);
    return store;
}

std::string TencentWeiboStore::issueCode(const std::string& redirectUri, const std::string& openid) {
    const std::string code = token();
    // An empty string tells the caller the insert failed; the authorisation page checks for it.
    if (!db_->exec("INSERT INTO tencent_code (code, redirect_uri, openid) VALUES (?, ?, ?)",
                   {code, redirectUri, openid}))
        return "";
    return code;
}

std::optional<TencentWeiboStore::Token> TencentWeiboStore::newToken(const std::string& openid) {
    // Both tokens are fresh; the row's valid column defaults to 1, which openidOf requires.
    Token t{token(), token(), openid, kExpiresIn};
    if (!db_->exec("INSERT INTO tencent_token (access_token, refresh_token, openid) VALUES (?, ?, ?)",
                   {t.accessToken, t.refreshToken, openid}))
        return std::nullopt;
    return t;
}

std::optional<TencentWeiboStore::Token> TencentWeiboStore::redeemCode(const std::string& code,
                                                                      const std::string& redirectUri) {
    std::lock_guard lock(db_->mutex());
    auto row = db_->queryOne("SELECT openid FROM tencent_code WHERE code = ? AND redirect_uri = ? AND used = 0",
                             {code, redirectUri});
    // The code is marked used before the token is made, so a second redemption finds no row; if
    // the token insert then fails, nothing is returned and the code stays spent.
    if (!row || !db_->exec("UPDATE tencent_code SET used = 1 WHERE code = ?", {code}))
        return std::nullopt;
    return newToken(row->textOrEmpty("openid"));
}

std::optional<TencentWeiboStore::Token> TencentWeiboStore::refresh(const std::string& refreshToken) {
    std::lock_guard lock(db_->mutex());
    auto row = db_->queryOne("SELECT openid FROM tencent_token WHERE refresh_token = ?", {refreshToken});
    // The old row loses its refresh token and its validity together, so a refresh token works once
    // and its old access token stops; the new pair keeps the same open id.
    if (!row ||
        !db_->exec("UPDATE tencent_token SET valid = 0, refresh_token = NULL WHERE refresh_token = ?", {refreshToken}))
        return std::nullopt;
    return newToken(row->textOrEmpty("openid"));
}

std::optional<std::string> TencentWeiboStore::openidOf(const std::string& accessToken) {
    auto row = db_->queryOne("SELECT openid FROM tencent_token WHERE access_token = ? AND valid = 1", {accessToken});
    if (!row)
        return std::nullopt;
    return row->textOrEmpty("openid");
}

bool TencentWeiboStore::expireAll() {
    // Refresh tokens not yet used stay in place, so their holders can still refresh after this.
    return db_->exec("UPDATE tencent_token SET valid = 0");
}

bool TencentWeiboStore::addPost(const Post& p) {
    return db_->exec("INSERT INTO tencent_post (openid, content, clientip, syncflag, jing, wei, pic_type, pic_bytes) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {p.openid, p.content, p.clientip, p.syncflag, p.jing, p.wei, p.picType, p.picBytes});
}

std::vector<TencentWeiboStore::Post> TencentWeiboStore::posts() {
    std::vector<Post> out;
    // In id order, which is the order the posts were added.
    for (const auto& row : db_->query("SELECT * FROM tencent_post ORDER BY id")) {
        Post p{row.textOrEmpty("openid"),   row.textOrEmpty("content"), row.textOrEmpty("clientip"),
               row.textOrEmpty("syncflag"), row.textOrEmpty("jing"),    row.textOrEmpty("wei"),
               row.textOrEmpty("pic_type")};
        p.picBytes = row.integer("pic_bytes");
        out.push_back(p);
    }
    return out;
}

} // namespace morvane::service
