/*
 * Runs the reference service with a merchant key pair and a payment key pair, then drives the
 * command-line client against it to check the shop flow end to end. The fixture's field
 * initialisers give each test a fresh config directory, database path and client home. SetUp
 * writes the rule set and both private keys before starting the service, because the service is
 * launched with the paths to those files. TearDown stops the process before deleting them. The cli
 * helper puts the home and JSON output in front of every command and points the client at the
 * service's loopback port, so a test passes only the command and any extra environment.
 */
#include "shop/ShopKeys.h"
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// The reference service with the shop and the payment stand-in (merchant key pair 0,
// payment key pair 1), and a fresh client home.
class ShopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        writeFileAtomic(dir / "ruleset.json", json{{"version", 1}}.dump());
        writeFileAtomic(dir / "merchant.pem", shopKeys(0).privatePem);
        // Key pair 0 signs orders as the merchant and key pair 1 signs as the payment side; the
        // third test depends on this split when it signs with each one.
        writeFileAtomic(dir / "payment.pem", shopKeys(1).privatePem);
        service =
            std::make_unique<ServiceProcess>(dir, db,
                                             std::vector<std::string>{"--merchant-key", (dir / "merchant.pem").string(),
                                                                      "--payment-key", (dir / "payment.pem").string()});
        // A fatal assertion in SetUp skips the test body when the process did not start, and the
        // banner is printed to show why.
        ASSERT_TRUE(service->running()) << service->banner();
    }
    void TearDown() override {
        // The process is reset before the files it was started with are removed.
        service.reset();
        // Removal errors go into ec and are ignored, so a path that is already gone does not fail
        // the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove(db, ec);
        fs::remove_all(home, ec);
    }
    CliResult cli(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        // Global options go before the subcommand, e.g. {"install"} becomes --home <home> --json
        // install.
        args.insert(args.begin(), {"--home", home.string(), "--json"});
        // This is set after the caller's env is copied in, so it overrides any MORVANEQR_SERVICE
        // value the caller passed.
        env["MORVANEQR_SERVICE"] = "127.0.0.1:" + std::to_string(service->port());
        return runCli(args, "", env);
    }
    // Builds the bridge command a shop page issues: a paycommit request that carries the payment
    // type and the order URL. The order's query separator is written as &amp; as it would be in
    // page markup, and the web-payment check expects it to arrive as a plain & with f=web
    // appended.
    std::string orderCommand(const std::string& paytype) const {
        return "http://client[paycommit:?paytype=" + paytype + "&url=" + service->base() +
               "/loganal/shop/order?goods_id=7&amp;num=2]";
    }
    // Keeps only events whose event field is shop, so assertions count the shop navigations and
    // nothing else the client reports.
    static std::vector<json> shopEvents(const json& events) {
        std::vector<json> out;
        for (const auto& e : events)
            if (e["event"] == "shop")
                out.push_back(e);
        return out;
    }

    fs::path dir = makeTempDir("morvane-shop");
    // The database sits beside the temp directory rather than inside it, which is why TearDown
    // removes it separately.
    fs::path db = dir.parent_path() / (dir.filename().string() + ".sqlite");
    fs::path home = makeTempDir("morvane-shop-home");
    std::unique_ptr<ServiceProcess> service;
};

TEST_F(ShopEndToEnd, ANewUserScansAShopCodeOrdersAndPays) {
    ASSERT_EQ(cli({"install"}).exitCode, 0);

    // The shop code opens the goods route of the installed shop page, named after it.
    auto opened = cli({"open", "ZQ_PM_7_tea", "--from-scan"});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    const json page = json::parse(opened.out);
    EXPECT_EQ(page["kind"], "shopping");
    EXPECT_NE(page["page"].get<std::string>().find("/pm.html#!~pmgoods/:id=7/"), std::string::npos);
    EXPECT_EQ(page["storedSummary"], "商城");

    // The order is placed, signed, paid at the stand-in, and the page goes to the result.
    const std::map<std::string, std::string> standIn{{"MORVANEQR_ALIPAY_STAND_IN", service->base() + "/alipay/pay"}};
    // With this variable pointing at the service's /alipay/pay endpoint, the client pays there and
    // then loads the order-success route; orderId=1 is expected because the database is fresh.
    auto paid = cli({"bridge", "--on", "ZQ_PM_7_tea", orderCommand("alipay")}, standIn);
    ASSERT_EQ(paid.exitCode, 0) << paid.err;
    auto shop = shopEvents(json::parse(paid.out));
    ASSERT_EQ(shop.size(), 1u) << paid.out;
    EXPECT_EQ(shop[0]["method"], "GET");
    const std::string route = shop[0]["url"];
    EXPECT_NE(route.find("/pm.html#!~pmordersuccess/:imei="), std::string::npos) << route;
    EXPECT_NE(route.find("/:id=7/:orderId=1/:login_imei=/:mobile_number="), std::string::npos) << route;

    // Without the payment application the order is paid on the shop's web page instead.
    auto web = cli({"bridge", "--on", "ZQ_PM_7_tea", orderCommand("alipay")});
    ASSERT_EQ(web.exitCode, 0) << web.err;
    shop = shopEvents(json::parse(web.out));
    ASSERT_EQ(shop.size(), 1u) << web.out;
    EXPECT_EQ(shop[0]["method"], "POST");
    EXPECT_EQ(shop[0]["url"], service->base() + "/loganal/shop/order?goods_id=7&num=2&f=web");
}

TEST_F(ShopEndToEnd, TheWebPaymentReturnsThroughOpenUrl) {
    ASSERT_EQ(cli({"install"}).exitCode, 0);
    httplib::Client client(service->base());
    auto res = client.Post("/loganal/shop/order", "goods_id=9&num=1&f=web", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    const std::string html = res->body;
    const auto start = html.find("href=\"morvaneshop://");
    ASSERT_NE(start, std::string::npos) << html;
    const auto end = html.find('"', start + 6);
    const std::string back = text::htmlUnescapedString(html.substr(start + 6, end - start - 6));

    // The client that returns knows the payment service's key from its settings.
    const std::map<std::string, std::string> key{{"MORVANEQR_ALIPAY_PUBLIC_KEY", shopKeys(1).publicPem}};
    auto r = cli({"open-url", "--no-shell", back}, key);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shop = shopEvents(json::parse(r.out));
    ASSERT_EQ(shop.size(), 1u) << r.out;
    EXPECT_NE(shop[0]["url"].get<std::string>().find("#!~pmordersuccess/"), std::string::npos);
    EXPECT_NE(shop[0]["url"].get<std::string>().find("/:id=9/:orderId=1/"), std::string::npos);

    // An altered result is not taken: the user sees the result's message and stays.
    std::string altered = back;
    // Changing the first MQ1 in the address makes the signed result fail to check, so no shop
    // navigation follows and the only event carries the result's message.
    altered.replace(altered.find("MQ1"), 3, "MQ2");
    r = cli({"open-url", "--no-shell", altered}, key);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json events = json::parse(r.out);
    EXPECT_TRUE(shopEvents(events).empty()) << r.out;
    ASSERT_EQ(events.size(), 1u) << r.out;
    EXPECT_EQ(events[0]["message"], "支付成功");

    // A morvaneshop address with a different host must end with exit code 1, and an address of an
    // unrelated scheme with exit code 2.
    EXPECT_EQ(cli({"open-url", "--no-shell", "morvaneshop://other/?resultStatus=9000"}, key).exitCode, 1);
    EXPECT_EQ(cli({"open-url", "--no-shell", "tavo://x"}, key).exitCode, 2);
}

TEST_F(ShopEndToEnd, TheStandInPaysOnlyOrdersSignedWithTheMerchantKey) {
    httplib::Client client(service->base());
    // This is the exact byte string that signedWith signs; the signature is URL-encoded and
    // appended together with the sign type.
    const std::string order = "partner=\"2088\"&out_trade_no=\"MQ5\"";
    auto pay = [&](const std::string& body, const std::string& scheme = "morvaneshop") {
        auto res = client.Post("/alipay/pay?scheme=" + scheme, body, "text/plain");
        return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
    };
    auto signedWith = [&](int key) {
        return order + "&sign=\"" + text::encodeURL(opensslSignature(order, key)) + "\"&sign_type=\"RSA\"";
    };
    const std::string good = pay(signedWith(0));
    // rfind(prefix, 0) == 0 tests for a prefix. A merchant-signed order gets resultStatus 9000,
    // and the answer carries key pair 1's signature over the order plus success="true".
    EXPECT_EQ(good.rfind("200 morvaneshop://safepay/?resultStatus=9000&", 0), 0u) << good;
    EXPECT_NE(good.find("&sign=" + text::encodeURL(opensslSignature(order + "&success=\"true\"", 1))),
              std::string::npos);
    // An order signed with the payment key, an unsigned order and an empty body all get
    // resultStatus 4000, still with HTTP 200.
    for (const std::string& bad : {signedWith(1), order, std::string("")})
        EXPECT_EQ(pay(bad).rfind("200 morvaneshop://safepay/?resultStatus=4000&", 0), 0u) << bad;
    // A scheme containing an encoded space is refused with status 400 and an empty body.
    EXPECT_EQ(pay(signedWith(0), "java%20script"), "400 ");
}

} // namespace
