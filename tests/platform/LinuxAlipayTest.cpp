/*
 * Tests LinuxAlipay against a FakeHttp. payOrder is enabled only when the settings.alipayStandIn
 * preference holds an http address. The order is posted there, and a reply is passed back through
 * the callback only when it is a successful answer addressed to the client's own scheme.
 */
#include "platform/linux/LinuxAlipay.h"
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
class LinuxAlipayTest : public HomeTest {
protected:
    LinuxAlipayTest() { home.env().facilities().http = http; }
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    LinuxAlipay alipay;
    std::vector<std::string> returns;
    // Returns payOrder's immediate code. Return URLs arrive on the loop, so runUntilIdle must run
    // before returns is read.
    int pay(const std::string& order) {
        const int r = alipay.payOrder(order, "morvaneshop", [this](const std::string& url) { returns.push_back(url); });
        home.env().loop().runUntilIdle();
        return r;
    }
};

TEST_F(LinuxAlipayTest, WithoutAStandInThePaymentApplicationIsNotInstalled) {
    for (const std::string setting : {"", "ftp://127.0.0.1/pay", "127.0.0.1:9/pay"}) {
        home.env().preferences().set("settings.alipayStandIn", setting);
        EXPECT_FALSE(alipay.isInstalled()) << setting;
        EXPECT_EQ(pay("order"), Alipay::kNotInstalled) << setting;
        // An empty order gives kSignatureError even with no address set, so that check comes
        // before the installation check.
        EXPECT_EQ(pay(""), Alipay::kSignatureError) << setting;
    }
    EXPECT_TRUE(http->requests().empty());
}

TEST_F(LinuxAlipayTest, TheStandInGetsTheOrderAndItsAnswerReturnsOnlyToTheClientsScheme) {
    home.env().preferences().set("settings.alipayStandIn", "http://127.0.0.1:9/alipay/pay");
    EXPECT_TRUE(alipay.isInstalled());
    const std::vector<std::pair<HttpResponse, std::vector<std::string>>> cases{
        {{200, "morvaneshop://safepay/?resultStatus=9000\n", {}, ""}, {"morvaneshop://safepay/?resultStatus=9000"}},
        {{200, "https://evil.example/", {}, ""}, {}},
        {{500, "morvaneshop://safepay/?resultStatus=9000", {}, ""}, {}},
        {{0, "", {}, "refused"}, {}},
    };
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply.body);
        // A new fake for each case, so requests() holds only this case's request.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        http->route("/alipay/pay", reply);
        returns.clear();
        // Handed over is returned whatever the reply, so the outcome shows only in returns. The
        // right-scheme 200 reply comes back without its trailing newline; another scheme, a 500 or
        // a connection failure return nothing.
        EXPECT_EQ(pay("partner=\"1\"&sign=\"x\""), Alipay::kHandedOver);
        ASSERT_EQ(http->requests().size(), 1u);
        EXPECT_EQ(http->requests()[0].method, "POST");
        EXPECT_EQ(http->requests()[0].url, "http://127.0.0.1:9/alipay/pay?scheme=morvaneshop");
        EXPECT_EQ(http->requests()[0].body, "partner=\"1\"&sign=\"x\"");
        EXPECT_EQ(returns, expected);
    }
}

} // namespace
