#pragma once
#include "store/Database.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// The shop's orders, in the service's SQLite file: each has a number, a trade number
// for the payment service, the goods, the amount and who ordered.
class ShopStore {
public:
    struct Order {
        int64_t id = 0;
        std::string tradeNo, goodsId, amount, imei, loginImei;
        int num = 1;
    };

    static std::unique_ptr<ShopStore> open(const std::filesystem::path& file);
    // A new order; nothing when it could not be written.
    std::optional<Order> create(const std::string& goodsId, int num, const std::string& amount, const std::string& imei,
                                const std::string& loginImei);
    std::optional<Order> find(int64_t id);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
