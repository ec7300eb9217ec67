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
// once checked. A login hands out a random identity; the profile, head picture and sync
// paths act only on the account that an account number together with such an identity
// proves.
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

    static constexpr const char* kGatewayPath = "/loganal/sms/inbound.action";
    static constexpr const char* kHeadPicPrefix = "/loganal/user/headpic/";

private:
    int64_t now() const;
    nlohmann::json loginReply(const AccountStore::Account& account);
    bool sendShortMessage(const std::string& number, const std::string& text);

    std::shared_ptr<AccountStore> store_;
    Options options_;
};

} // namespace morvane::service
