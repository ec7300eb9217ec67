#pragma once
#include "AccountStore.h"
#include "PathGroup.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// The account paths: login, registration (the password of a device, the short message
// that gives it its number, the client's wait for that number), password recovery by a
// check code, the profile and the head picture.
//
// Accounts are real: the password digest a client sends is kept only as a slow salted
// hash; failed logins in a row lock the account for a while; a check code is "sent" by
// writing it to the outbox log and the database, expires, and opens one password reset
// once checked. A login hands out a random identity, kept only as its digest, and ends
// the identity the same client held before (which it may name as "imei"); a logout ends
// it, a password reset ends every identity of the account. The profile, head picture,
// binding and sync paths act only on the account that an account number together with
// such an identity proves: nothing a client sends in the open (its device id, push token)
// proves anything. A registration proves nothing either: the registering client learns
// its number with its password (existUser, counted with the login's failures) and then
// logs in.
class AccountPaths : public PathGroup {
public:
    struct Options {
        std::filesystem::path outbox; // the outbox log: one line per short message "sent"
        int64_t codeSeconds = 600;    // how long a check code, and the reset it opens, stays valid
        int64_t resendSeconds = 60;   // the least time between two codes for one number
        int maxCodeAttempts = 5;      // wrong codes before the code is void
        int maxFailures = 5;          // failed logins in a row before the lock
        int64_t lockSeconds = 900;    // how long the lock lasts
        std::string smsGatewayKey;    // the key the short-message gateway sends; none: no gateway path
        std::function<int64_t()> now; // seconds since the epoch (the system clock when empty)
    };

    AccountPaths(std::shared_ptr<AccountStore> store, Options options);
    void mount(httplib::Server& server) override;

    // The account that `number` and `identity` prove, if any.
    static std::optional<int64_t> proven(AccountStore& store, const std::string& number, const std::string& identity);
    // The account an identity alone names (the head picture's request carries no number).
    static std::optional<int64_t> identified(AccountStore& store, const std::string& identity);

    static constexpr const char* kGatewayPath = "/loganal/sms/inbound.action";
    // The end of a login: "accountNumber" and "imei" (form-encoded) end that identity.
    // Clients that do not know it never call it; services that do not know it answer 404,
    // which such a client ignores.
    static constexpr const char* kLogoutPath = "/loganal/user/logout.action";
    static constexpr const char* kHeadPicPrefix = "/loganal/user/headpic/";

private:
    int64_t now() const;
    nlohmann::json loginReply(const AccountStore::Account& account, const std::string& previousIdentity = "");
    enum class PasswordCheck { Right, Wrong, Locked };
    // Checks a password digest against the account, counting a wrong one towards the
    // lock and clearing the count on a right one; a locked account is not checked.
    PasswordCheck checkPassword(const AccountStore::Account& account, const std::string& digest);
    bool sendShortMessage(const std::string& number, const std::string& text);

    std::shared_ptr<AccountStore> store_;
    Options options_;
};

} // namespace morvane::service
