#pragma once
#include "KeyPair.h"
#include "PathGroup.h"
#include "ShopStore.h"

#include <memory>
#include <string>

namespace morvane::service {

// The shop's order path, "/loganal/shop/order" (GET or POST, form fields goods_id, num,
// imei, login_imei): a new order answered as the client's order JSON, with the
// merchant key the client signs with and the payment service's public key it verifies
// the result with. With "f=web" the answer is instead the web payment page (standing in
// for the payment service's web cashier), whose button returns to the client with the
// order named in the result, signed with the payment key. Unknown goods: "0".
class ShopPaths : public PathGroup {
public:
    struct Config {
        KeyPair merchant;
        KeyPair payment;
        std::string partner = "2088000000000000";
        std::string seller = "shop@morvane.example";
    };
    ShopPaths(Config config, std::unique_ptr<ShopStore> store);
    void mount(httplib::Server& server) override;

private:
    Config config_;
    std::unique_ptr<ShopStore> store_;
};

} // namespace morvane::service
