// The share and shop screens in the browser: the microblog send screen, the Tencent
// authorisation page, and the order list ("我的订单") in its shop view.
#include "bridge/EMWebView.h"
#include "platform/JsonText.h"
#include "platform/Text.h"
#include "share/QQWeiBoAuthPage.h"
#include "share/SendViewController.h"
#include "shell/ShellIo.h"
#include "shell/ShellPageToolbar.h"
#include "shell/ShellScreens.h"
#include "shell/WebUi.h"
#include "shop/ShopViewController.h"
#include "shop/ZQShopView.h"

namespace morvane::shellscreens {

namespace {

using shellio::refused;

// {"type": "send", "action": "text" (text) | "button" (tag)}.
class Send : public ShellScreenAdapter {
public:
    // The browser matches this kind to the send screen's description and inputs.
    std::string kind() const override { return "send"; }

    // The picture goes as base64 only when there is one, else as "". The "tencent" flag is true
    // only when sharedWhere is 1.
    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto send = as<SendViewController>(screen);
        return {{"title", send->titleLabel},
                {"text", send->inputText},
                {"png", send->image.empty() ? "" : text::base64(send->image)},
                {"counterHidden", send->textNumberHidden},
                {"sendEnabled", send->sendEnabled},
                {"sendAlpha", send->sendAlpha},
                {"located", send->locationSelected},
                {"spinning", send->spinning},
                {"tencent", send->sharedWhere == 1}};
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        // Any other input type is not this screen's, so nothing is returned and it is not refused.
        if (jsonTextOf(in, "type") != "send")
            return std::nullopt;
        const auto send = as<SendViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        // "text" needs a string `text` and "button" an integer `tag`. Any other shape, including a
        // known action with a missing or mistyped field, is refused.
        if (action == "text" && in.contains("text") && in["text"].is_string())
            send->textViewDidChange(in["text"].get<std::string>());
        else if (action == "button" && in.contains("tag") && in["tag"].is_number_integer())
            send->buttonClick(in["tag"].get<int>());
        else
            return refused("unknown send action");
        // The controller has already acted by this point; the reply carries no state, which the
        // browser receives separately.
        return nlohmann::json{{"ok", true}};
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        // Closing taps the controller's button with tag 0 through its own handler.
        as<SendViewController>(screen)->buttonClick(0);
    }
};

class Auth : public ShellScreenAdapter {
public:
    std::string kind() const override { return "auth"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const override {
        const auto auth = as<QQWeiBoAuthPage>(screen);
        return {{"title", "腾讯微博"},
                {"spinning", auth->spinning},
                {"view", auth->webView ? context.viewOf(auth->webView.get()) : nlohmann::json()}};
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<QQWeiBoAuthPage>(screen)->closeClick();
    }
};

// Opened by {"type": "shop", "action": "orders"}; the toolbar's "page" inputs.
class Orders : public ShellScreenAdapter {
public:
    std::string kind() const override { return "shop"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const override {
        EMWebView* page = pageOf(*as<ShopViewController>(screen));
        return {{"title", ShopViewController::kTitle},
                {"background", ZQShopView::kBackground},
                {"view", page ? context.viewOf(&page->view()) : nlohmann::json()},
                {"toolbar", ShellPageToolbar::describe(page)}};
    }

    std::optional<nlohmann::json> open(const nlohmann::json& in, ShellScreenContext& context) const override {
        // Orders opens only on a "shop" input; a shop input with any action but "orders" is
        // refused rather than ignored.
        if (jsonTextOf(in, "type") != "shop")
            return std::nullopt;
        if (jsonTextOf(in, "action") != "orders")
            return refused("unknown shop action");
        auto orders = std::make_shared<ShopViewController>();
        // The controller's load and appear steps run in that order before the push, so the screen
        // is set up before WebUi first shows it.
        orders->viewDidLoad();
        orders->viewWillAppear();
        context.ui().push(orders);
        return nlohmann::json{{"ok", true}};
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        // All input goes to the toolbar, even when the page is null because the shop view does not
        // exist yet.
        return ShellPageToolbar::input(pageOf(*as<ShopViewController>(screen)), in);
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        // Closing uses the controller's own back handler.
        as<ShopViewController>(screen)->backToo();
    }

private:
    // Null while the controller has no shop view; describe then sends a null view and the toolbar
    // of a null page.
    static EMWebView* pageOf(ShopViewController& orders) {
        return orders.shopView() ? &orders.shopView()->shopWebView : nullptr;
    }
};

} // namespace

// Each call makes a new, stateless adapter.
std::unique_ptr<ShellScreenAdapter> send() {
    return std::make_unique<Send>();
}

std::unique_ptr<ShellScreenAdapter> auth() {
    return std::make_unique<Auth>();
}

std::unique_ptr<ShellScreenAdapter> orders() {
    return std::make_unique<Orders>();
}

} // namespace morvane::shellscreens
