// The screens that show a page in the browser's frame: a result page (its page, or its
// shop view) and an inner web page, each with the browser toolbar under it.
#include "bridge/CommonWebViewController.h"
#include "bridge/EMWebView.h"
#include "bridge/ScanResultViewController.h"
#include "platform/JsonText.h"
#include "shell/ShellIo.h"
#include "shell/ShellPageToolbar.h"
#include "shell/ShellScreens.h"
#include "shell/WebUi.h"
#include "shop/ZQShopView.h"

namespace morvane::shellscreens {

namespace {

// The view and toolbar of a page as the frame shows them.
nlohmann::json describePage(EMWebView* page, const ShellScreenContext& context) {
    return {{"view", page ? context.viewOf(&page->view()) : nlohmann::json()},
            {"toolbar", ShellPageToolbar::describe(page)}};
}

// {"type": "result", "action": "right" | "back"}, and the toolbar's "page" inputs.
class ResultPage : public ShellScreenAdapter {
public:
    std::string kind() const override { return "result"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const override {
        const auto page = as<ScanResultViewController>(screen);
        nlohmann::json d = describePage(pageOf(*page), context);
        if (page->webView()) // a shop view's page has no title to show
            d["pageTitle"] = page->webView()->evaluate("document.title");
        d["title"] = page->navTitleLabel;
        d["right"] = {{"title", page->rightButton.title}, {"hidden", page->rightButton.hidden}};
        d["address"] = page->loadedUrl;
        return d;
    }

    // The session closes the page (its "dismissMe") and is told it shows.
    void willShow(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const override {
        const auto page = as<ScanResultViewController>(screen);
        if (!page->delegate.lock())
            page->delegate = context.pageDelegate();
        page->viewDidLoad();
        // A scan whose history record could not be written says so, as the command line does.
        if (!page->historyWriteError.empty())
            context.ui().notice("提示", "扫描记录未能保存: " + page->historyWriteError);
        context.pageShown(*page);
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        const auto page = as<ScanResultViewController>(screen);
        if (jsonTextOf(in, "type") != "result")
            return ShellPageToolbar::input(pageOf(*page), in);
        if (jsonTextOf(in, "action") == "right")
            page->rightButtonClick();
        else
            page->back_Button();
        return nlohmann::json{{"ok", true}};
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<ScanResultViewController>(screen)->back_Button();
    }

private:
    static EMWebView* pageOf(ScanResultViewController& page) {
        if (page.webView())
            return page.webView();
        auto shop = dynamic_cast<ZQShopView*>(page.shopView());
        return shop ? &shop->shopWebView : nullptr;
    }
};

// The toolbar's "page" inputs.
class WebPage : public ShellScreenAdapter {
public:
    std::string kind() const override { return "web"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const override {
        const auto web = as<CommonWebViewController>(screen);
        nlohmann::json d = describePage(web->comWebView(), context);
        if (web->comWebView())
            d["pageTitle"] = web->comWebView()->evaluate("document.title");
        d["title"] = web->titleLabel;
        return d;
    }

    void willShow(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<CommonWebViewController>(screen)->viewDidLoad();
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        return ShellPageToolbar::input(as<CommonWebViewController>(screen)->comWebView(), in);
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<CommonWebViewController>(screen)->closeClick();
    }
};

} // namespace

std::unique_ptr<ShellScreenAdapter> resultPage() {
    return std::make_unique<ResultPage>();
}

std::unique_ptr<ShellScreenAdapter> webPage() {
    return std::make_unique<WebPage>();
}

} // namespace morvane::shellscreens
