#pragma once
#include "bridge/HostController.h"
#include "shop/ZQShopView.h"

#include <memory>
#include <string>

namespace morvane {

// "我的订单": the user's orders in a shop view filling the screen, with this screen as
// the host of the page's commands. Leaving ("My" or the page's own back) pops it.
class ShopViewController : public HostController {
public:
    static constexpr const char* kTitle = "我的订单";

    std::string screenName() const override { return "ShopViewController"; }

    // Makes the shop view and loads the order list route.
    void viewDidLoad();
    // The tab bar is hidden while the screen is shown.
    void viewWillAppear() { hidesTabBar = true; }
    bool hidesTabBar = false;
    ZQShopView* shopView() { return shopView_.get(); }

    bool offers(Operation op) const override;
    void webViewToExecJS(const std::string& functionName, const std::optional<std::string>& params) override;
    void webViewToMy() override;
    void backToo() override;

private:
    std::unique_ptr<ZQShopView> shopView_;
};

} // namespace morvane
