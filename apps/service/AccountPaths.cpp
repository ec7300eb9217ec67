/*
 * Serves the account HTTP paths on an httplib::Server over an AccountStore. Logins check a
 * password digest through checkPassword, which keeps the failure count and lock in the store.
 * loginReply then issues a new identity, stores only its digest as a session, and ends the
 * identity the client held before. The profile, head picture and logout paths resolve the account
 * through sessionAccount, via proven (number plus identity) or identified (identity alone). Check
 * codes are stored as digests tied to the account id. The check path marks a code used and opens a
 * reset window, which the reset path spends once.
 */
#include "AccountPaths.h"

#include "Credentials.h"
#include "JsonReply.h"

#include <chrono>
#include <fcntl.h>
#include <httplib.h>
#include <regex>
#include <unistd.h>

namespace morvane::service {

namespace {
// These paths are mounted by mount; the logout, gateway and head-picture paths come from the
// header.
constexpr const char* kLoginPath = "/loganal/user/login.action";
constexpr const char* kSetPasswordPath = "/loganal/user/setpwd/login.action";
constexpr const char* kExistUserPath = "/loganal/user/existUser.action";
constexpr const char* kCheckCodePath = "/loganal/user/pwd/getCheckCode.action";
constexpr const char* kCheckPath = "/loganal/user/pwd/check.action";
constexpr const char* kResetPath = "/loganal/user/pwd/reset.action";
constexpr const char* kProfilePath = "/loganal/user/info/update.action";
constexpr const char* kHeadPicPath = "/loganal/user/info/uploadheadpic.action";
// 1 MiB, the largest head picture accepted.
constexpr size_t kMaxHeadPicture = 1024 * 1024;

// The same refusal is used for an unknown number, a malformed digest and a wrong password.
constexpr const char* kWrongLogin = "账户名或密码错误";
constexpr const char* kNotProven = "请重新登录";

// A password digest as clients send it: the MD5 of the password, 32 hexadecimal digits.
bool isPasswordDigest(const std::string& s) {
    static const std::regex pattern("[0-9A-Fa-f]{32}");
    return std::regex_match(s, pattern);
}

// A sender number: 3 to 20 ASCII digits and nothing else.
bool isNumber(const std::string& s) {
    static const std::regex pattern("[0-9]{3,20}");
    return std::regex_match(s, pattern);
}

// Hex digests and identities are uppercased before hashing or lookup, so the case a client sends
// does not matter.
std::string upper(std::string s) {
    for (auto& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

AccountPaths::AccountPaths(std::shared_ptr<AccountStore> store, Options options)
    : store_(std::move(store)), options_(std::move(options)) {}

// A clock set in the options takes precedence over the system clock.
int64_t AccountPaths::now() const {
    if (options_.now)
        return options_.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {
// The account an identity names, with the account itself. A registration of old kept its
// device id as an identity: a device id, sent in the open by every client, names nothing.
std::optional<AccountStore::Account> sessionAccount(AccountStore& store, const std::string& identity) {
    // An empty identity is refused before any lookup.
    if (identity.empty())
        return std::nullopt;
    auto id = store.accountOfSession(Credentials::digest(upper(identity)));
    if (!id)
        return std::nullopt;
    auto account = store.accountById(*id);
    // An identity equal to the account's device id, in any letter case, is refused even if a
    // session digest matches.
    if (!account || upper(account->deviceId) == upper(identity))
        return std::nullopt;
    return account;
}
} // namespace

std::optional<int64_t> AccountPaths::proven(AccountStore& store, const std::string& number,
                                            const std::string& identity) {
    // An empty number is refused, so an identity alone never passes here.
    if (number.empty())
        return std::nullopt;
    auto account = sessionAccount(store, identity);
    if (!account || account->number != number)
        return std::nullopt;
    return account->id;
}

std::optional<int64_t> AccountPaths::identified(AccountStore& store, const std::string& identity) {
    auto account = sessionAccount(store, identity);
    // An account still waiting for its number has not logged in: it holds no identity.
    if (!account || account->number.empty())
        return std::nullopt;
    return account->id;
}

AccountPaths::PasswordCheck AccountPaths::checkPassword(const AccountStore::Account& account,
                                                        const std::string& digest) {
    // The lock is checked first, so attempts while locked are neither checked nor counted.
    const int64_t t = now();
    if (account.lockedUntil > t)
        return PasswordCheck::Locked;
    if (!isPasswordDigest(digest) || !Credentials::verifyPassword(upper(digest), account.passwordHash)) {
        // Example with maxFailures 5: stored failures 4 plus one wrong attempt gives 5, so the
        // count is reset to 0 and lockedUntil becomes t + lockSeconds. A malformed digest counts
        // as a wrong attempt.
        const int failures = account.failures + 1;
        const bool lock = failures >= options_.maxFailures;
        store_->setLoginFailures(account.id, lock ? 0 : failures, lock ? t + options_.lockSeconds : 0);
        return PasswordCheck::Wrong;
    }
    // A right password clears the count, and also a lock that has run out, writing to the store
    // only when there is something to clear.
    if (account.failures || account.lockedUntil)
        store_->setLoginFailures(account.id, 0, 0);
    return PasswordCheck::Right;
}

nlohmann::json AccountPaths::loginReply(const AccountStore::Account& account, const std::string& previousIdentity) {
    const std::string identity = Credentials::newIdentity();
    // The new session is stored before the old one is ended, so a failed store keeps the client's
    // old identity.
    if (identity.empty() || !store_->addSession(account.id, Credentials::digest(identity), now()))
        return {{"result", false}, {"errorreason", "服务器忙，请稍后再试"}};
    // The identity this client held before is replaced by the new one.
    if (!previousIdentity.empty())
        store_->endSession(account.id, Credentials::digest(upper(previousIdentity)));
    // A userInfo that is missing or not an object becomes an empty object in the reply.
    const nlohmann::json profile = store_->profile(account.id);
    nlohmann::json info = profile.value("userInfo", nlohmann::json::object());
    nlohmann::json out = {{"result", true},
                          {"errorreason", "登录成功"},
                          {"id", std::to_string(account.id)},
                          {"imei", identity},
                          {"accountNumber", account.number},
                          {"userInfo", info.is_object() ? info : nlohmann::json::object()},
                          {"newMsg", false}};
    if (auto nick = profile.find("nickname"); nick != profile.end() && nick->is_string())
        out["nickname"] = *nick;
    if (auto name = store_->headPictureName(account.id))
        out["headpic"] = "user/headpic/" + *name;
    return out;
}

bool AccountPaths::sendShortMessage(const std::string& number, const std::string& text) {
    // The message is first recorded in the store; without an outbox path, that record alone counts
    // as sent.
    if (!store_->recordOutbox(number, text, now()))
        return false;
    if (options_.outbox.empty())
        return true;
    const std::string line = nlohmann::json{{"time", now()}, {"to", number}, {"text", text}}.dump() + "\n";
    // Appended whole by one write; readable by the operator only.
    const int fd = ::open(options_.outbox.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // O_APPEND with a single write of the whole line; a short write counts as failure.
    const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return ok;
}

void AccountPaths::mount(httplib::Server& svr) {
    svr.Post(kLoginPath, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string number = req.get_param_value("accountNumber");
        const std::string password = req.get_param_value("password");
        auto account = store_->accountByNumber(number);
        // The digest format is checked before checkPassword, so a malformed password here is not
        // counted towards the lock.
        if (!account || number.empty() || !isPasswordDigest(password))
            return JsonReply::refuse(res, kWrongLogin);
        switch (checkPassword(*account, password)) {
        case PasswordCheck::Locked:
            return JsonReply::refuse(res, "登录失败次数过多，请" +
                                              std::to_string((account->lockedUntil - now() + 59) / 60) + "分钟后再试");
        case PasswordCheck::Wrong:
            return JsonReply::refuse(res, kWrongLogin);
        case PasswordCheck::Right:
            break;
        }
        // "imei": the identity this client held, if any, which the new one replaces.
        JsonReply::send(res, loginReply(*account, req.get_param_value("imei")));
    });

    svr.Post(kLogoutPath, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string identity = req.get_param_value("imei");
        // Both the number and the identity must name the same account; the session removed is that
        // identity's digest.
        auto id = proven(*store_, req.get_param_value("accountNumber"), identity);
        if (!id || !store_->endSession(*id, Credentials::digest(upper(identity))))
            return JsonReply::refuse(res, kNotProven);
        JsonReply::send(res, {{"result", true}, {"errorreason", "已注销"}});
    });

    // The password of a registering device; the new user id travels in "errorreason".
    svr.Post(kSetPasswordPath, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string device = req.get_param_value("imei");
        const std::string password = req.get_param_value("password");
        // The device id must be 1 to 64 characters, and the password a 32-hex-digit digest.
        if (device.empty() || device.size() > 64 || !isPasswordDigest(password))
            return JsonReply::refuse(res, "参数错误");
        const std::string hash = Credentials::hashPassword(upper(password));
        if (hash.empty())
            return JsonReply::refuse(res, "服务器忙，请稍后再试");
        // A device registers once: a second password would take over its account.
        auto id = store_->createAccount(device, hash);
        if (!id)
            return JsonReply::refuse(res, "该设备已注册");
        // No identity: the device id is no proof, and the client logs in once it has its number.
        JsonReply::send(res, {{"result", true}, {"errorreason", std::to_string(*id)}});
    });

    // The client's wait for its number: the number once the short message arrived, else "0".
    // It checks the password as a login does, so its wrong guesses count towards the lock.
    svr.Post(kExistUserPath, [this](const httplib::Request& req, httplib::Response& res) {
        // Answers "0" when the device is unknown, the password is wrong or malformed, the account
        // is locked, or no number is bound yet.
        auto account = store_->accountByDevice(req.get_param_value("imei"));
        const bool known = account && checkPassword(*account, req.get_param_value("password")) == PasswordCheck::Right;
        res.set_content(known && !account->number.empty() ? account->number : "0", "text/plain; charset=utf-8");
    });

    // What the short-message gateway calls for a message to the registration number: the
    // sender's number becomes the number of the account the text (a device id) names.
    if (!options_.smsGatewayKey.empty())
        svr.Post(kGatewayPath, [this](const httplib::Request& req, httplib::Response& res) {
            // Both keys are digested and compared only when their lengths are equal.
            const std::string key = req.get_header_value("X-Gateway-Key");
            if (key.size() != options_.smsGatewayKey.size() ||
                Credentials::digest(key) != Credentials::digest(options_.smsGatewayKey)) {
                res.status = 403;
                return JsonReply::refuse(res, "forbidden");
            }
            const std::string from = req.get_param_value("from");
            const std::string text = req.get_param_value("text");
            // bindNumber decides whether the text names a device waiting for a number.
            if (!isNumber(from) || !store_->bindNumber(text, from))
                return JsonReply::refuse(res, "no registration waits for this message");
            JsonReply::send(res, {{"result", true}});
        });

    svr.Post(kCheckCodePath, [this](const httplib::Request& req, httplib::Response& res) {
        auto account = store_->accountByNumber(req.get_param_value("accountNumber"));
        // An unknown number, or an account without a number, gets an empty body rather than a JSON
        // refusal.
        if (!account || account->number.empty()) {
            res.set_content("", "text/plain; charset=utf-8");
            return;
        }
        const int64_t t = now();
        // A new code is refused within resendSeconds of the last one: with 60, a request 30
        // seconds later is refused.
        if (auto previous = store_->checkCode(account->id); previous && t - previous->issued < options_.resendSeconds)
            return JsonReply::refuse(res, "验证码发送过于频繁，请稍后再试");
        const std::string code = Credentials::newCheckCode();
        AccountStore::CheckCode record;
        // The digest includes the account id, so the same code given for another account never
        // matches.
        record.codeHash = Credentials::digest(std::to_string(account->id) + ":" + code);
        record.issued = t;
        record.expires = t + options_.codeSeconds;
        // The code is stored before the message is sent. An empty code from the generator is
        // refused.
        if (code.empty() || !store_->setCheckCode(account->id, record) ||
            !sendShortMessage(account->number, "您的验证码是" + code + "，" +
                                                   std::to_string(options_.codeSeconds / 60) + "分钟内有效。"))
            return JsonReply::refuse(res, "验证码发送失败");
        JsonReply::send(res, {{"result", true}, {"errorreason", "验证码已发送"}});
    });

    svr.Post(kCheckPath, [this](const httplib::Request& req, httplib::Response& res) {
        constexpr const char* kBadCode = "验证码错误或已过期";
        auto account = store_->accountByNumber(req.get_param_value("accountNumber"));
        if (!account || account->number.empty())
            return JsonReply::refuse(res, kBadCode);
        auto code = store_->checkCode(account->id);
        const int64_t t = now();
        // A code that is used, expired or past maxCodeAttempts wrong tries is refused even when
        // the right code is given.
        if (!code || code->used || code->expires <= t || code->attempts >= options_.maxCodeAttempts)
            return JsonReply::refuse(res, kBadCode);
        const std::string given = req.get_param_value("checkcode");
        if (Credentials::digest(std::to_string(account->id) + ":" + given) != code->codeHash) {
            // Each wrong code is counted in the store; with maxCodeAttempts 5, the sixth try is
            // refused at the check above.
            ++code->attempts;
            store_->setCheckCode(account->id, *code);
            return JsonReply::refuse(res, kBadCode);
        }
        // Used once: the code opens one password reset, for as long as the code was valid.
        code->used = true;
        code->resetUntil = t + options_.codeSeconds;
        if (!store_->setCheckCode(account->id, *code))
            return JsonReply::refuse(res, "服务器忙，请稍后再试");
        JsonReply::send(res, {{"result", true}, {"errorreason", "验证成功"}});
    });

    svr.Post(kResetPath, [this](const httplib::Request& req, httplib::Response& res) {
        auto account = store_->accountByNumber(req.get_param_value("accountNumber"));
        const std::string password = req.get_param_value("password");
        if (!account || account->number.empty() || !isPasswordDigest(password))
            return JsonReply::refuse(res, "请先验证手机号码");
        auto code = store_->checkCode(account->id);
        const int64_t t = now();
        // A reset needs a code that has been checked and a reset window that is still open.
        if (!code || !code->used || code->resetUntil <= t)
            return JsonReply::refuse(res, "请先验证手机号码");
        // The window is closed and stored before the password changes, so it opens only one reset.
        code->resetUntil = 0;
        const std::string hash = Credentials::hashPassword(upper(password));
        // A new password ends every login made with the old one.
        if (hash.empty() || !store_->setCheckCode(account->id, *code) || !store_->setPasswordHash(account->id, hash) ||
            !store_->endSessions(account->id))
            return JsonReply::refuse(res, "服务器忙，请稍后再试");
        // Clears any lock, so the reply can log the account in at once.
        store_->setLoginFailures(account->id, 0, 0);
        // No previous identity to end here, since endSessions has already removed every one.
        JsonReply::send(res, loginReply(*account));
    });

    svr.Post(kProfilePath, [this](const httplib::Request& req, httplib::Response& res) {
        // Parsed without exceptions; a malformed body gives a discarded value.
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return JsonReply::badRequest(res, "参数错误：请求应为 JSON 对象");
        for (const char* key : {"accountNumber", "imei", "nickname"})
            if (!JsonReply::text(body, key))
                return JsonReply::badRequest(res, JsonReply::mistyped(key, "文本"));
        nlohmann::json info = body.value("userInfo", nlohmann::json::object());
        if (!info.is_object())
            return JsonReply::badRequest(res, JsonReply::mistyped("userInfo", "对象"));
        // JsonReply::text has already been checked for both keys above, so both dereferences have
        // a value.
        auto id = proven(*store_, *JsonReply::text(body, "accountNumber"), *JsonReply::text(body, "imei"));
        if (!id)
            return JsonReply::refuse(res, kNotProven);
        // The profile screen sends the marriage value as "marrey"; logins hand it back as "marry".
        if (info.contains("marrey"))
            info["marry"] = info["marrey"];
        nlohmann::json profile = {{"userInfo", info}};
        if (auto nick = body.find("nickname"); nick != body.end() && nick->is_string())
            profile["nickname"] = *nick;
        if (!store_->setProfile(*id, profile))
            return JsonReply::refuse(res, "服务器忙，请稍后再试");
        JsonReply::send(res, {{"result", true}, {"errorreason", "保存成功"}});
    });

    // The head picture: the identity alone names the account (the request carries no number).
    svr.Post(kHeadPicPath, [this](const httplib::Request& req, httplib::Response& res) {
        // Needs an identity whose account already has a number.
        auto id = identified(*store_, req.get_param_value("imei"));
        if (!id)
            return JsonReply::refuse(res, kNotProven);
        if (!req.has_file("png"))
            return JsonReply::refuse(res, "图片无效");
        const std::string png = req.get_file_value("png").content;
        static const std::string signature("\x89PNG\r\n\x1a\n", 8);
        // Only the 8-byte PNG signature is checked, plus a size of at most 1 MiB; the rest of the
        // file is not parsed.
        if (png.size() > kMaxHeadPicture || png.compare(0, signature.size(), signature) != 0)
            return JsonReply::refuse(res, "图片无效");
        // A random name, so the picture's URL changes on each upload.
        const std::string name = Credentials::randomHex(16) + ".png";
        if (!store_->setHeadPicture(*id, name, png))
            return JsonReply::refuse(res, "服务器忙，请稍后再试");
        JsonReply::send(res, {{"result", true}, {"errorreason", "上传成功"}, {"headpic", "user/headpic/" + name}});
    });

    // Only 32 lowercase hex digits followed by .png match, so no other name reaches the store; a
    // name the store does not know gets 404.
    svr.Get(std::string(kHeadPicPrefix) + "([0-9a-f]{32}\\.png)",
            [this](const httplib::Request& req, httplib::Response& res) {
                auto png = store_->headPicture(req.matches[1].str());
                if (!png) {
                    res.status = 404;
                    return;
                }
                res.set_content(*png, "image/png");
            });
}

} // namespace morvane::service
