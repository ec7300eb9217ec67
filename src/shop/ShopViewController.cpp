/*
 * Hosts the order list: viewDidLoad creates the shop view with this controller as its command host
 * and loads the list route. Only the ExecJS, My and BackToo commands are offered, and both leaving
 * commands pop the screen.
 */
#include "shop/ShopViewController.h"

#include "platform/Environment.h"
#include "shop/ShopRoutes.h"

namespace morvane {

void ShopViewController::viewDidLoad() {
    shopView_ = std::make_unique<ZQShopView>(this);
    shopView_->load(ShopRoutes::orderList());
}

bool ShopViewController::offers(Operation op) const {
    return op == Operation::ExecJS || op == Operation::My || op == Operation::BackToo;
}

void ShopViewController::webViewToExecJS(const std::string& functionName, const std::optional<std::string>& params) {
    // Scripts sent before viewDidLoad find no view and are dropped.
    if (shopView_)
        shopView_->evaluate(callScript(functionName, params));
}

void ShopViewController::webViewToMy() {
    env().ui().pop();
}

void ShopViewController::backToo() {
    env().ui().pop();
}

} // namespace morvane
