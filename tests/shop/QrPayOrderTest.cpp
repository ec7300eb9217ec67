#include "shop/QrPayOrder.h"
#include "bridge/WebViewAction.h"
#include "platform/Text.h"
#include "services/MorvaneQRAPP.h"
#include "shop/PaymentResult.h"
#include "shop/PaymentSignature.h"
#include "shop/ShopFixture.h"
#include "shop/ShopKeys.h"
#include "shop/ShopRoutes.h"
#include "shop/ShopViewController.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
const std::string kOrderUrl = "http://127.0.0.1:9/loganal/shop/order?goods_id=7&num=2";

class ShopOrderTest : public ShopTest {
protected:
    ShopOrderTest() {
        screen->viewDidLoad();
        view = postingViews.back();
    }
    // The shop server's answer for an order, with the merchant key of pair 0 and the
    // payment service's public key of pair 1.
    static nlohmann::json answer(bool loggedIn = false) {
        return {{"partner", "2088"},
                {"seller_email", "shop@example.cn"},
                {"order", "T20261213"},
                {"goods_name", "茶"},
                {"order_amount", 0.01},
                {"notify_url", "http://127.0.0.1:9/notify"},
                {"rsa_alipay_public", shopKeys(1).publicBody},
                {"rsa_private", shopKeys(0).privateBody},
                {"goods_id", "7"},
                {"order_id", "88"},
                {"user_login_state", loggedIn}};
    }
    void paycommit(const std::string& paytype, const std::string& url = kOrderUrl) {
        // An "&" inside a query value is written "&amp;", as the pages do.
        WebViewAction(screen.get())
            .doAction("http://client[paycommit:?paytype=" + paytype + "&url=" + text::replaceAll(url, "&", "&amp;") +
                      "]");
        settle();
    }
    // Places an order whose answer is `reply` and lets everything run.
    void order(HttpResponse reply) {
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        http->route("/loganal/shop/order", reply);
        paycommit("alipay");
    }
    // A result of the payment service, signed with pair 1 unless told otherwise.
    static std::string returnUrl(int status, const std::string& result = "success=\"true\"", int key = 1) {
        PaymentResult r;
        r.statusCode = status;
        r.statusMessage = "支付结果";
        r.resultString = result;
        r.signString = opensslSignature(result, key);
        return r.toURL("morvaneshop");
    }
    std::string lastLoad() const { return view->loaded.empty() ? "" : view->loaded.back(); }

    std::shared_ptr<ShopViewController> screen = std::make_shared<ShopViewController>();
    std::shared_ptr<PostingFakeWebView> view;
};

TEST_F(ShopOrderTest, PaycommitSubmitsOrPaysOnTheWeb) {
    struct Case {
        std::string paytype;
        bool installed;
        std::string submitted;          // the order address posted to the shop server
        std::string loaded, postedBody; // what the shop view loads instead
    };
    const std::vector<Case> cases{
        {"alipay", true, kOrderUrl, "", ""},
        {"alipay", false, "", kOrderUrl + "&f=web", "goods_id=7&num=2&f=web"},
        {"bank", true, "", kOrderUrl, "goods_id=7&num=2"},
        {"", false, "", kOrderUrl, "goods_id=7&num=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paytype + (c.installed ? " installed" : " missing"));
        alipay->installed = c.installed;
        const size_t requests = http->requests().size(), loads = view->loaded.size();
        paycommit(c.paytype);
        if (!c.submitted.empty()) {
            ASSERT_EQ(http->requests().size(), requests + 1);
            EXPECT_EQ(http->requests().back().method, "POST");
            EXPECT_EQ(http->requests().back().url, c.submitted);
            EXPECT_EQ(http->requests().back().body, "goods_id=7&num=2");
            EXPECT_FALSE(QrPayOrder::shared().isWeb);
            EXPECT_EQ(view->loaded.size(), loads);
        } else {
            EXPECT_EQ(http->requests().size(), requests);
            EXPECT_EQ(lastLoad(), c.loaded);
            EXPECT_EQ(view->posted.back(), c.postedBody);
            EXPECT_TRUE(QrPayOrder::shared().isWeb);
        }
    }
}

TEST_F(ShopOrderTest, AnswersThatAreNoOrderStopWithTheirMessage) {
    struct Case {
        std::string name;
        HttpResponse reply;
        std::string message;
        bool goesBack;
    };
    const std::vector<Case> cases{
        {"no connection", {0, "", {}, "refused"}, "订单提交失败，请再次尝试", true},
        {"server error", {500, "oops", {}, ""}, "订单提交失败，请再次尝试", true},
        {"not JSON", {200, "<html>", {}, ""}, "订单提交失败，请再次尝试", true},
        {"expired", {200, "0", {}, ""}, "订单已过期，请重新购买产品", false},
        {"empty", {200, "", {}, ""}, "订单已过期，请重新购买产品", false},
        {"not UTF-8", {200, "\xff\xfe", {}, ""}, "订单已过期，请重新购买产品", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->scripts.clear();
        ui->events.clear();
        order(c.reply);
        ASSERT_TRUE(ui->lastAlert());
        EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
        EXPECT_EQ(ui->lastAlert()->message, c.message);
        EXPECT_EQ(ui->lastAlert()->buttons, std::vector<std::string>{"确定"});
        const bool wentBack =
            std::find(view->scripts.begin(), view->scripts.end(), "window.history.back();") != view->scripts.end();
        EXPECT_EQ(wentBack, c.goesBack);
        EXPECT_TRUE(alipay->orders.empty());
    }
}

TEST_F(ShopOrderTest, AnOrderIsSignedAndHandedOver) {
    order({200, answer().dump(), {}, ""});
    ASSERT_EQ(alipay->orders.size(), 1u);
    const std::string orderString = "partner=\"2088\"&seller=\"shop@example.cn\"&out_trade_no=\"T20261213\"&subject="
                                    "\"茶\"&body=\"这个是事例商品描述\"&total_fee=\"0.01\"&notify_url=\"http://"
                                    "127.0.0.1:9/notify\"";
    EXPECT_EQ(QrPayOrder::orderString(answer()), orderString);
    const std::string signature = PaymentSignature::escapeSignature(opensslSignature(orderString, 0));
    EXPECT_EQ(alipay->orders[0], orderString + "&sign=\"" + signature + "\"&sign_type=\"RSA\"");
    EXPECT_TRUE(ui->events.empty());

    const auto& pay = QrPayOrder::shared();
    EXPECT_EQ(pay.shop_cancel_url, ShopRoutes::orderDetail("7", "88"));
    EXPECT_EQ(pay.shop_callback_url, ShopRoutes::orderSuccess("7", "88"));
    const std::string id = MorvaneQRAPP::guid();
    EXPECT_EQ(pay.shop_callback_url, ShopRoutes::base() + "/pm.html#!~pmordersuccess/:imei=" + id + "/:imsi=" + id +
                                         "/:id=7/:orderId=88/:login_imei=/:mobile_number=");
    EXPECT_EQ(pay.shop_cancel_url, ShopRoutes::base() + "/pm.html#!~pmorderdetail/:imei=" + id + "/:imsi=" + id +
                                       "/:id=7/:orderId=88/:act=pay/:login_imei=/:mobile_number=");
}

TEST_F(ShopOrderTest, HandOverFailuresHaveTheirOwnMessages) {
    struct Case {
        std::string name;
        nlohmann::json answer;
        bool installed;
        std::string message;
    };
    auto withKey = [](const nlohmann::json& key) {
        auto a = answer();
        a["rsa_private"] = key;
        return a;
    };
    auto noKey = answer();
    noKey.erase("rsa_private");
    const std::vector<Case> cases{
        {"not installed", answer(), false, "没有安装支付宝！"},
        {"no key", noKey, true, "签名错误！"},
        {"malformed key", withKey("bm90IGEga2V5"), true, "签名错误！"},
        {"a public key", withKey(shopKeys(0).publicBody), true, "签名错误！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alipay->installed = c.installed;
        alipay->orders.clear();
        ui->events.clear();
        // The answer goes on to the hand-over (the application may have gone since the
        // page's check).
        QrPayOrder::shared().sendAlipay(c.answer.dump());
        ASSERT_EQ(alipay->orders.size(), 1u);
        EXPECT_EQ(alipay->orders[0].empty(), c.message == "签名错误！");
        ASSERT_TRUE(ui->lastAlert());
        EXPECT_EQ(ui->lastAlert()->title, "提示");
        EXPECT_EQ(ui->lastAlert()->message, c.message);
    }
}

TEST_F(ShopOrderTest, TheReturnSendsTheShopViewToTheOrdersRoute) {
    struct Case {
        std::string name;
        std::string url;
        bool loggedIn;
        std::string loads; // "" when the view stays
        std::string alert;
    };
    const std::vector<Case> cases{
        {"paid, guest", returnUrl(9000), false, "success", ""},
        {"paid, logged in", returnUrl(9000), true, "detail", ""},
        {"cancelled", returnUrl(6001), false, "detail", ""},
        {"cancelled, not verified", returnUrl(6001, "x", 0), false, "detail", ""},
        {"paid, signed by another key", returnUrl(9000, "success=\"true\"", 0), false, "", "支付结果"},
        {"paid, result altered",
         [] {
             std::string u = returnUrl(9000);
             return u.replace(u.find("true"), 4, "TRUE");
         }(),
         false, "", "支付结果"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        order({200, answer(c.loggedIn).dump(), {}, ""});
        ASSERT_TRUE(alipay->returned);
        const size_t loads = view->loaded.size();
        ui->events.clear();
        alipay->returned(c.url);
        settle();
        const auto& pay = QrPayOrder::shared();
        if (c.loads.empty()) {
            EXPECT_EQ(view->loaded.size(), loads);
            ASSERT_TRUE(ui->lastAlert());
            EXPECT_EQ(ui->lastAlert()->title, "提示");
            EXPECT_EQ(ui->lastAlert()->message, c.alert);
        } else {
            EXPECT_EQ(lastLoad(), c.loads == "success" ? pay.shop_callback_url : pay.shop_cancel_url);
            EXPECT_EQ(lastLoad(),
                      c.loads == "success" ? ShopRoutes::orderSuccess("7", "88") : ShopRoutes::orderDetail("7", "88"));
            EXPECT_TRUE(ui->events.empty());
        }
    }
    EXPECT_FALSE(QrPayOrder::shared().handleOpenURL("morvaneshop://other/?resultStatus=9000"));
    EXPECT_FALSE(QrPayOrder::shared().handleOpenURL("morvaneshop://safepay/?memo=x"));
}

TEST_F(ShopOrderTest, AWebPaymentReturnsWithItsOrderAndNoSignature) {
    alipay->installed = false;
    paycommit("alipay");
    PaymentResult r;
    r.statusCode = 9000;
    r.webResult = {{"goods_id", "5"}, {"order_id", "51"}, {"user_login_state", "1"}};
    EXPECT_TRUE(QrPayOrder::shared().handleOpenURL(r.toURL("morvaneshop")));
    settle();
    EXPECT_EQ(lastLoad(), ShopRoutes::orderDetail("5", "51"));
    EXPECT_EQ(view->posted.size(), 1u); // the return is a plain load
    EXPECT_TRUE(ui->events.empty());
}

TEST_F(ShopOrderTest, AfterARestartOnlyAResultThatNamesItsOrderMovesTheView) {
    // A restarted client: no routes and no key are known.
    const size_t loads = view->loaded.size();
    QrPayOrder::shared().handleOpenURL(returnUrl(6001));
    settle();
    EXPECT_EQ(view->loaded.size(), loads);

    PaymentResult r;
    r.statusCode = 6001;
    r.webResult = {{"goods_id", "5"}, {"order_id", "51"}, {"user_login_state", "0"}};
    QrPayOrder::shared().handleOpenURL(r.toURL("morvaneshop"));
    settle();
    EXPECT_EQ(lastLoad(), ShopRoutes::orderDetail("5", "51"));
}

TEST_F(ShopOrderTest, ConfiguredKeysTakePrecedenceOverTheOrdersOwn) {
    // The payment service's key is pinned to pair 0: a result signed with the key the
    // shop answer named (pair 1) no longer counts.
    home.env().preferences().set("settings.alipayPublicKey", shopKeys(0).publicPem);
    home.env().preferences().set("settings.alipayPrivateKey", shopKeys(1).privatePem);
    order({200, answer().dump(), {}, ""});
    ASSERT_EQ(alipay->orders.size(), 1u);
    const std::string orderString = QrPayOrder::orderString(answer());
    EXPECT_NE(alipay->orders[0].find(PaymentSignature::escapeSignature(opensslSignature(orderString, 1))),
              std::string::npos);
    const size_t loads = view->loaded.size();
    alipay->returned(returnUrl(9000, "ok", 1));
    settle();
    EXPECT_EQ(view->loaded.size(), loads);
    alipay->returned(returnUrl(9000, "ok", 0));
    settle();
    EXPECT_EQ(lastLoad(), ShopRoutes::orderSuccess("7", "88"));
}

} // namespace
