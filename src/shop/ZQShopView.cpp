/*
 * Wraps the shop web view and ties it to two notifications: "pAlipayStatus" loads a given address
 * by GET or POST, and "pShopGoBack" runs history.back() in the page. The observers capture this,
 * so the destructor removes them while an environment still exists.
 */
#include "shop/ZQShopView.h"

#include "platform/Environment.h"
#include "platform/PostingWebView.h"

namespace morvane {

ZQShopView::ZQShopView(HostController* host) {
    shopWebView.setaDelegate(host);
    shopWebView.setToolbarHidden(true);
    shopWebView.removeSlideImageView();
    auto& center = env().notifications();
    // Missing or non-string keys read as "", and an empty href then loads nothing.
    statusToken_ = center.addObserver("pAlipayStatus", [this](const nlohmann::json& info) {
        auto text = [&info](const char* key) {
            auto it = info.find(key);
            return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        loadShopHref(text("shop_href"), text("method"));
    });
    backToken_ =
        center.addObserver("pShopGoBack", [this](const nlohmann::json&) { evaluate("window.history.back();"); });
}

ZQShopView::~ZQShopView() {
    // Without a current environment there is no center to reach, so removal is skipped.
    if (!Environment::hasCurrent())
        return;
    env().notifications().removeObserver(statusToken_);
    env().notifications().removeObserver(backToken_);
}

void ZQShopView::load(const std::string& url) {
    shopWebView.loadRequest(url, true);
}

std::string ZQShopView::evaluate(const std::string& script) {
    return shopWebView.evaluate(script);
}

void ZQShopView::loadShopHref(const std::string& href, const std::string& method) {
    if (href.empty())
        return;
    if (method == "POST") {
        const auto q = href.find('?');
        // The body is the text between '?' and the next '#' or the end: "a/pay?x=1&y=2#top" posts
        // "x=1&y=2", and an address with no '?' posts an empty body.
        const std::string query = q == std::string::npos ? "" : href.substr(q + 1, href.find('#', q) - q - 1);
        PostingWebView::load(shopWebView.view(), href, query);
    } else {
        shopWebView.loadRequest(href, true);
    }
}

} // namespace morvane
