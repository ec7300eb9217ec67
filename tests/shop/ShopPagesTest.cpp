/*
 * Checks that a scanned shop code opens the shop's goods route in a shop view, and that the order
 * screen loads the order list. Both screens follow the shop notifications. The ShopTest fixture
 * supplies the posting web views, the scripted Ui and the notification loop. This fixture first
 * adds a web rule, the shop's regular content and its replacement rule, and then reloads the
 * rules, so each scan is matched against them.
 */
#include "bridge/ScanResultViewController.h"
#include "bridge/WebViewAction.h"
#include "scanresult/RuleLists.h"
#include "services/MorvaneQRAPP.h"
#include "shop/ShopFixture.h"
#include "shop/ShopRoutes.h"
#include "shop/ShopViewController.h"
#include "store/HistoryDB.h"
#include "support/RuleFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
class ShopPagesTest : public ShopTest {
protected:
    ShopPagesTest() {
        rules.rule("web", "^http", "http://www.example.cn/", "$title$", 10, "qrcode", "http", "网址");
        auto shop = MorvaneShop::createRegularContent();
        RegularContent::insertWithRegularContent(shop, "");
        InsteadRegular::insertWithInsteadRegular(MorvaneShop::createInsteadRegular(), "");
        rules.reload();
    }
    RuleFixture rules;
};

TEST_F(ShopPagesTest, AShopCodeOpensTheGoodsRouteInAShopViewNamedByThePageTitle) {
    auto page = ScanResultViewController::fromCameraScan("ZQ_PM_123_abc", "qrcode");
    page->viewDidLoad();
    ASSERT_TRUE(page->result());
    EXPECT_EQ(page->result()->type_en, "shopping");
    ASSERT_TRUE(dynamic_cast<ZQShopView*>(page->shopView()));
    EXPECT_FALSE(page->webView());

    auto& view = *views.back();
    const std::string id = MorvaneQRAPP::guid();
    // For ZQ_PM_123_abc the expected route has 123 as id and the client guid as both imei and
    // imsi. The whole scanned code goes in result, and the two login fields are empty.
    EXPECT_EQ(view.loaded,
              std::vector<std::string>{ShopRoutes::base() + "/pm.html#!~pmgoods/:id=123/:imei=" + id + "/:imsi=" + id +
                                       "/:result=ZQ_PM_123_abc/:login_imei=/:mobile_number="});
    // The finished load names the history entry after the page.
    view.answers["document.title"] = "龙井茶";
    // The scripted answer to document.title is read when the load finishes and becomes the summary
    // of the history entry.
    view.finish();
    EXPECT_EQ(HistoryDB::getHistoryByID(page->scanData.m_id).at(0).summary, "龙井茶");

    // Page commands answer in the shop view.
    ui->answer("2");
    WebViewAction(page.get()).doAction("http://client[promptBox:数量_number_0_1_qty]jscallback[fill]");
    EXPECT_EQ(view.scripts.back(), "fill('qty','2');");
}

TEST_F(ShopPagesTest, TheOrderScreenShowsTheListAndFollowsTheShopNotifications) {
    auto screen = std::make_shared<ShopViewController>();
    screen->viewDidLoad();
    screen->viewWillAppear();
    EXPECT_TRUE(screen->hidesTabBar);
    auto& view = *postingViews.back();
    EXPECT_EQ(view.loaded, std::vector<std::string>{ShopRoutes::orderList()});
    EXPECT_TRUE(screen->shopView()->shopWebView.toolbarHidden());

    // Every shop view follows the two notifications; a GET is a plain load.
    auto page = ScanResultViewController::fromCameraScan("ZQ_PM_1_x", "qrcode");
    page->viewDidLoad();
    auto& pageView = *postingViews.back();
    // The method GET means each view loads the href rather than posting a body. pShopGoBack then
    // makes each view run history back. settle delivers both notifications.
    home.env().notifications().post("pAlipayStatus", {{"shop_href", "file:///a/pm.html#!~x"}, {"method", "GET"}});
    home.env().notifications().post("pShopGoBack");
    settle();
    for (auto* v : {&view, &pageView}) {
        EXPECT_EQ(v->loaded.back(), "file:///a/pm.html#!~x");
        EXPECT_EQ(v->scripts.back(), "window.history.back();");
        EXPECT_TRUE(v->posted.empty());
    }

    // The argument already carries its quotes and is placed unchanged inside the named function
    // call.
    screen->webViewToExecJS("done", std::string("'1'"));
    EXPECT_EQ(view.scripts.back(), "done('1');");
    ui->events.clear();
    screen->webViewToMy();
    screen->backToo();
    // After the event log is cleared, the two calls together record two pop events.
    EXPECT_EQ(ui->of("pop").size(), 2u);
}

} // namespace
