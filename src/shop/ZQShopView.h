#pragma once
#include "bridge/EMWebView.h"
#include "bridge/HostController.h"
#include "bridge/ScanResultViewController.h"
#include "platform/NotificationCenter.h"

#include <string>

namespace morvane {

// The shop view: a dark grey view with the shop's face picture at its top, covered by
// the web view the shop page runs in (transparent, scaled to fit, no toolbar, no
// sideways bounce), so the picture shows until a page paints. Every shop view follows
// "pAlipayStatus" (load {"shop_href", "method"}) and "pShopGoBack" (the page goes back
// one step) while it exists.
class ZQShopView : public ResultShopView {
public:
    static constexpr const char* kBackground = "darkgray";
    static constexpr const char* kFacePicture = "MorvaneShop.bundle/face_laugh.png";

    // `host` answers the page's commands (the result page or the order screen).
    explicit ZQShopView(HostController* host);
    ~ZQShopView() override;
    ZQShopView(const ZQShopView&) = delete;
    ZQShopView& operator=(const ZQShopView&) = delete;

    EMWebView shopWebView;

    void load(const std::string& url) override;
    std::string evaluate(const std::string& script) override;
    // "pAlipayStatus": POST sends the address's query as the body, anything else a plain
    // load. An empty address (no order known) loads nothing.
    void loadShopHref(const std::string& href, const std::string& method);

private:
    NotificationCenter::Token statusToken_ = 0, backToken_ = 0;
};

} // namespace morvane
