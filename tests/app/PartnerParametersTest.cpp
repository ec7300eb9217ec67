/*
 * Checks how the app fetches partner connection parameters (host, port and uid) from the service
 * and stores them under three preference keys. Each test routes the params action on a FakeHttp,
 * calls the fetch either directly or through didFinishLaunching, then reads the keys back with
 * stored(). The table test resets the keys to the same starting values before every case, so a
 * reply that fails must leave exactly those values in place.
 */
#include "ScanComponent/ShangjieSDK.h"
#include "app/MorvaneQRAppDelegate.h"
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class PartnerParameters : public HomeTest {
protected:
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    void SetUp() override { home.env().facilities().http = http; }
    // Collects only the keys that are present, so a removed key is absent from the object rather
    // than null; each case compares the whole object this way.
    nlohmann::json stored() {
        nlohmann::json out = nlohmann::json::object();
        for (const char* key : {ShangjieSDK::kHostKey, ShangjieSDK::kPortKey, ShangjieSDK::kUidKey})
            if (auto v = home.env().preferences().get(key))
                out[key] = *v;
        return out;
    }
};

TEST_F(PartnerParameters, TheReplyReplacesTheThreeKeysAndAFailureChangesNothing) {
    const nlohmann::json before = {{"shangjieIP", "10.0.0.1"}, {"shangjiePort", 9000}, {"shangjieUID", "old"}};
    struct Case {
        const char* name;
        HttpResponse reply;
        nlohmann::json after;
    } cases[] = {
        {"all three",
         replyWith(R"({"host": "10.1.2.3", "port": 9200, "uid": "shop-7"})"),
         {{"shangjieIP", "10.1.2.3"}, {"shangjiePort", 9200}, {"shangjieUID", "shop-7"}}},
        {"a missing value removes its key", replyWith(R"({"host": "10.1.2.3"})"), {{"shangjieIP", "10.1.2.3"}}},
        {"a port in text",
         replyWith(R"({"host": "h", "port": "9300", "uid": null})"),
         {{"shangjieIP", "h"}, {"shangjiePort", 9300}}},
        {"no JSON object", replyWith("[1, 2]"), before},
        {"not JSON", replyWith("<html>"), before},
        {"service error", replyWith(R"({"host": "x"})", 500), before},
        {"no answer", replyWith("", 0), before},
    };
    // The route reads current by reference, so each case swaps the reply without registering a new
    // route.
    HttpResponse current;
    http->route("/loganal/coop/instreet/params.action", [&current](const HttpRequest&) { return current; });
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(home.env().preferences().setMany(before));
        current = c.reply;
        // Called synchronously here, so the keys are stored before the check; the launch test
        // below has to wait on the pool instead.
        MorvaneQRAppDelegate::shangjieIPAndPort();
        EXPECT_EQ(stored(), c.after);
    }
}

TEST_F(PartnerParameters, TheLaunchFetchesThemInTheBackground) {
    http->route("/loganal/coop/instreet/params.action", replyWith(R"({"host": "10.9.9.9", "port": 9400})"));
    MorvaneQRAppDelegate app;
    app.didFinishLaunching();
    // Blocks until the background fetch has stored its keys; without it stored() could run before
    // the reply is handled.
    home.env().pool().waitIdle();
    EXPECT_EQ(stored(), (nlohmann::json{{"shangjieIP", "10.9.9.9"}, {"shangjiePort", 9400}}));
    ASSERT_EQ(http->requestsTo("params.action").size(), 1u);
    EXPECT_EQ(http->requestsTo("params.action")[0].url,
              home.env().settings().serviceBase() + "/loganal/coop/instreet/params.action");
    EXPECT_EQ(ShangjieSDK::address(), (std::pair<std::string, int>{"10.9.9.9", 9400}));
}

} // namespace
} // namespace morvane::test
