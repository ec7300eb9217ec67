#include "shell/ShellShareShopScreens.h"

#include "bridge/CommonWebViewController.h"
#include "bridge/EMWebView.h"
#include "bridge/ScanResultViewController.h"
#include "platform/JsonText.h"
#include "platform/Text.h"
#include "share/QQWeiBoAuthPage.h"
#include "share/SendViewController.h"
#include "shell/ShellIo.h"
#include "shell/WebUi.h"
#include "shop/ShopViewController.h"
#include "shop/ZQShopView.h"

namespace morvane::ShellShareShopScreens {

namespace {

nlohmann::json refused(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

nlohmann::json sendInput(const std::shared_ptr<SendViewController>& send, const nlohmann::json& in) {
    if (!send)
        return refused("no send screen is open");
    const std::string action = in.value("action", "");
    if (action == "text" && in.contains("text") && in["text"].is_string())
        send->textViewDidChange(in["text"].get<std::string>());
    else if (action == "button" && in.contains("tag") && in["tag"].is_number_integer())
        send->buttonClick(in["tag"].get<int>());
    else
        return refused("unknown send action");
    return {{"ok", true}};
}

nlohmann::json pageInput(EMWebView* page, const nlohmann::json& in) {
    if (!page)
        return refused("no page is shown");
    const std::string action = in.value("action", "");
    if (action == "back")
        page->backClick();
    else if (action == "forward")
        page->forwardClick();
    else if (action == "reload")
        page->refreshClick();
    else if (action == "menu")
        page->openUrl();
    else
        return refused("unknown page action");
    return {{"ok", true}};
}

} // namespace

EMWebView* pageOf(const std::shared_ptr<Screen>& screen) {
    if (auto result = std::dynamic_pointer_cast<ScanResultViewController>(screen)) {
        if (result->webView())
            return result->webView();
        if (auto shop = dynamic_cast<ZQShopView*>(result->shopView()))
            return &shop->shopWebView;
    } else if (auto web = std::dynamic_pointer_cast<CommonWebViewController>(screen)) {
        return web->comWebView();
    } else if (auto orders = std::dynamic_pointer_cast<ShopViewController>(screen)) {
        return orders->shopView() ? &orders->shopView()->shopWebView : nullptr;
    }
    return nullptr;
}

nlohmann::json toolbar(EMWebView* page) {
    if (!page || page->toolbarHidden())
        return nullptr;
    return {{"back", page->backTinted()}, {"forward", page->forwardTinted()}, {"loading", page->hudVisible()}};
}

bool describe(const std::shared_ptr<Screen>& screen, nlohmann::json& d, const ViewOf& viewOf) {
    if (auto send = std::dynamic_pointer_cast<SendViewController>(screen)) {
        d["kind"] = "send";
        d["title"] = send->titleLabel;
        d["text"] = send->inputText;
        d["png"] = send->image.empty() ? "" : text::base64(send->image);
        d["counterHidden"] = send->textNumberHidden;
        d["sendEnabled"] = send->sendEnabled;
        d["sendAlpha"] = send->sendAlpha;
        d["located"] = send->locationSelected;
        d["spinning"] = send->spinning;
        d["tencent"] = send->sharedWhere == 1;
        return true;
    }
    if (auto auth = std::dynamic_pointer_cast<QQWeiBoAuthPage>(screen)) {
        d["kind"] = "auth";
        d["title"] = "腾讯微博";
        d["spinning"] = auth->spinning;
        d["view"] = auth->webView ? viewOf(auth->webView.get()) : nlohmann::json();
        return true;
    }
    if (auto orders = std::dynamic_pointer_cast<ShopViewController>(screen)) {
        d["kind"] = "shop";
        d["title"] = ShopViewController::kTitle;
        d["background"] = ZQShopView::kBackground;
        EMWebView* page = pageOf(screen);
        d["view"] = page ? viewOf(&page->view()) : nlohmann::json();
        d["toolbar"] = toolbar(page);
        return true;
    }
    return false;
}

std::optional<nlohmann::json> input(const std::string& type, const nlohmann::json& in, WebUi& ui) {
    if (type == "send")
        return sendInput(std::dynamic_pointer_cast<SendViewController>(ui.top()), in);
    if (type == "page")
        return pageInput(pageOf(ui.top()), in);
    if (type == "shop") {
        if (in.value("action", "") != "orders")
            return refused("unknown shop action");
        auto orders = std::make_shared<ShopViewController>();
        orders->viewDidLoad();
        orders->viewWillAppear();
        ui.push(orders);
        return nlohmann::json{{"ok", true}};
    }
    return std::nullopt;
}

bool close(const std::shared_ptr<Screen>& top) {
    if (auto send = std::dynamic_pointer_cast<SendViewController>(top)) {
        send->buttonClick(0);
        return true;
    }
    if (auto auth = std::dynamic_pointer_cast<QQWeiBoAuthPage>(top)) {
        auth->closeClick();
        return true;
    }
    if (auto orders = std::dynamic_pointer_cast<ShopViewController>(top)) {
        orders->backToo();
        return true;
    }
    return false;
}

} // namespace morvane::ShellShareShopScreens
