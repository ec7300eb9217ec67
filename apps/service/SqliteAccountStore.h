#pragma once
#include "AccountStore.h"
#include "store/Database.h"

#include <filesystem>
#include <memory>

namespace morvane::service {

// The account store in the service's SQLite file. Every value is bound.
class SqliteAccountStore : public AccountStore {
public:
    // Nothing when the file cannot be opened or its tables made.
    static std::unique_ptr<SqliteAccountStore> open(const std::filesystem::path& file);

    std::optional<int64_t> createAccount(const std::string& deviceId, const std::string& passwordHash) override;
    std::optional<Account> accountByNumber(const std::string& number) override;
    std::optional<Account> accountByDevice(const std::string& deviceId) override;
    std::optional<Account> accountById(int64_t id) override;
    bool bindNumber(const std::string& deviceId, const std::string& number) override;
    bool setPasswordHash(int64_t account, const std::string& hash) override;
    bool setLoginFailures(int64_t account, int failures, int64_t lockedUntil) override;

    bool addSession(int64_t account, const std::string& identityDigest, int64_t now) override;
    std::optional<int64_t> accountOfSession(const std::string& identityDigest) override;
    bool endSession(int64_t account, const std::string& identityDigest) override;
    bool endSessions(int64_t account) override;

    bool setCheckCode(int64_t account, const CheckCode& code) override;
    std::optional<CheckCode> checkCode(int64_t account) override;
    bool recordOutbox(const std::string& number, const std::string& text, int64_t now) override;

    bool setProfile(int64_t account, const nlohmann::json& profile) override;
    nlohmann::json profile(int64_t account) override;
    bool setHeadPicture(int64_t account, const std::string& name, const std::string& png) override;
    std::optional<std::string> headPictureName(int64_t account) override;
    std::optional<std::string> headPicture(const std::string& name) override;

    bool putItems(int64_t account, const std::string& list, const std::vector<Item>& items) override;
    std::vector<Item> items(int64_t account, const std::string& list, int64_t after, int64_t limit) override;

    bool setCard(int64_t account, const nlohmann::json& card) override;
    std::optional<nlohmann::json> card(int64_t account) override;

    bool addMessage(int64_t account, const nlohmann::json& message) override;
    bool setMessageStatus(int64_t account, const std::string& uuid, int status) override;
    std::vector<nlohmann::json> messages(int64_t account) override;

private:
    std::optional<Account> accountWhere(const std::string& column, const SqlValue& value);
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
