#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// The microblog tokens that accounts bound, one per account and microblog, in the
// service's SQLite file.
class WeiboBindingStore {
public:
    struct Binding {
        std::string imei, accountNumber, interfaceName, token, expireTime, platform;
    };
    static std::unique_ptr<WeiboBindingStore> open(const std::filesystem::path& file);

    // Stores or replaces the binding of the account and microblog.
    bool bind(const Binding& binding);
    std::optional<Binding> binding(const std::string& accountNumber, const std::string& interfaceName);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
