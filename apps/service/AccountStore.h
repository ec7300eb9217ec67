#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane::service {

// Everything the account and sync paths keep, behind one small interface, so that several
// service processes can share one server database (SQLite here). Nothing is kept in memory
// between requests. Times are seconds since the epoch, given by the caller.
class AccountStore {
public:
    struct Account {
        int64_t id = 0;
        std::string number;   // "" until the registration's short message arrived
        std::string deviceId; // the device that registered it
        std::string passwordHash;
        int failures = 0; // failed logins in a row
        int64_t lockedUntil = 0;
    };
    struct CheckCode {
        std::string codeHash;
        int64_t expires = 0;
        int64_t issued = 0;
        int attempts = 0;
        bool used = false;
        int64_t resetUntil = 0; // a checked code opens one password reset until then
    };

    virtual ~AccountStore() = default;

    // Accounts.
    // A new account of a device that has none, with its password; nothing when the device
    // already has one.
    virtual std::optional<int64_t> createAccount(const std::string& deviceId, const std::string& passwordHash) = 0;
    virtual std::optional<Account> accountByNumber(const std::string& number) = 0;
    virtual std::optional<Account> accountByDevice(const std::string& deviceId) = 0;
    virtual std::optional<Account> accountById(int64_t id) = 0;
    // Gives the device's account its number; false when the device has no account, the
    // account has a number already, or the number belongs to another account.
    virtual bool bindNumber(const std::string& deviceId, const std::string& number) = 0;
    virtual bool setPasswordHash(int64_t account, const std::string& hash) = 0;
    // Login throttling: the count of failures in a row and the lock they led to.
    virtual bool setLoginFailures(int64_t account, int failures, int64_t lockedUntil) = 0;

    // Sessions: the identity a login hands out, kept as its digest. An account keeps its
    // newest kSessionsKept identities (one per machine it is logged in on); adding one
    // more ends the oldest.
    static constexpr int kSessionsKept = 16;
    virtual bool addSession(int64_t account, const std::string& identityDigest, int64_t now) = 0;
    virtual std::optional<int64_t> accountOfSession(const std::string& identityDigest) = 0;
    // Ends one identity of an account (a logout, a login that replaces it); false when the
    // account has no such identity.
    virtual bool endSession(int64_t account, const std::string& identityDigest) = 0;
    // Ends every identity of an account (a password reset).
    virtual bool endSessions(int64_t account) = 0;

    // Check codes of password recovery (one per account, replaced by a new one) and the
    // messages "sent" by short message.
    virtual bool setCheckCode(int64_t account, const CheckCode& code) = 0;
    virtual std::optional<CheckCode> checkCode(int64_t account) = 0;
    virtual bool recordOutbox(const std::string& number, const std::string& text, int64_t now) = 0;

    // Profile and head picture.
    virtual bool setProfile(int64_t account, const nlohmann::json& profile) = 0;
    virtual nlohmann::json profile(int64_t account) = 0; // an object, empty when none
    virtual bool setHeadPicture(int64_t account, const std::string& name, const std::string& png) = 0;
    virtual std::optional<std::string> headPictureName(int64_t account) = 0;
    virtual std::optional<std::string> headPicture(const std::string& name) = 0;

    // Synced lists ("history", "favour"): items by UUID, each with its status.
    struct Item {
        int64_t seq = 0; // the item's place in the list, for a pull in pages
        std::string uuid;
        int status = 1;
        nlohmann::json fields; // the item as the client sent it
    };
    // Stores every item (insert or replace by UUID) in one transaction; false and nothing
    // stored when any write fails.
    virtual bool putItems(int64_t account, const std::string& list, const std::vector<Item>& items) = 0;
    // The items after place `after` (0: from the start), in list order, at most `limit`
    // of them (negative: all).
    virtual std::vector<Item> items(int64_t account, const std::string& list, int64_t after, int64_t limit) = 0;

    // The personal card (one per account).
    virtual bool setCard(int64_t account, const nlohmann::json& card) = 0;
    virtual std::optional<nlohmann::json> card(int64_t account) = 0;

    // Messages for an account: held as the reply items; the client reports their status.
    virtual bool addMessage(int64_t account, const nlohmann::json& message) = 0;
    virtual bool setMessageStatus(int64_t account, const std::string& uuid, int status) = 0;
    virtual std::vector<nlohmann::json> messages(int64_t account) = 0;
};

} // namespace morvane::service
