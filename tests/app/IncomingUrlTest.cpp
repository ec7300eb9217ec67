// Addresses other programs hand the client: each scheme goes where it belongs, and a
// "client" command from outside never runs without the user's consent.
#include "app/Launch.h"
#include "app/MorvaneQRAppDelegate.h"
#include "bridge/HandleAct.h"
#include "bridge/ScanResultViewController.h"
#include "platform/WeChat.h"
#include "support/FakeUi.h"
#include "update/UpdateFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// A page command that keeps what it was asked to do.
struct Probe : HandleAct {
    // Count of calls, plus the host and flag of the last one.
    int performed = 0;
    HostController* host = nullptr;
    bool confirm = false;
    void performActionWithController(HostController* h, bool shouldConfirm) override {
        ++performed;
        host = h;
        confirm = shouldConfirm;
    }
};

struct TakingWeChat : LinuxWeChat {
    std::vector<std::string> handed;
    // Takes every URL handed to it and records it.
    bool handleOpenURL(const std::string& url) override {
        handed.push_back(url);
        return true;
    }
};

class IncomingUrl : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        home.env().facilities().ui = ui;
        install();
        // The UI is faked so that presented screens and alerts can be read back and alert answers
        // scripted.
        app = &launch(LaunchDepth::Client);
        app->rootViewController = RootViewController::create();
        HandleAct::registerWebViewAction(probe, "probe");
    }
    bool open(const std::string& url) {
        // settle lets any screen or alert posted by the address appear before the result is
        // checked.
        const bool taken = app->handleOpenURL(url);
        settle();
        return taken;
    }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    MorvaneQRAppDelegate* app = nullptr;
};

} // namespace

TEST_F(IncomingUrl, EachSchemeGoesWhereItBelongs) {
    auto wechat = std::make_shared<TakingWeChat>();
    home.env().facilities().weChat = wechat;
    struct Case {
        std::string url;
        bool taken;
    };
    // Only the payment return, WeChat's own scheme and a client command are taken; a client
    // command is taken even when the command is unknown.
    const std::vector<Case> cases = {
        {"", false},                                           // no address
        {"morvaneshop://safepay/?resultStatus=9000", true},    // the payment's return
        {std::string(WeChat::kAppId) + "://pay/?ret=0", true}, // WeChat's library takes it
        {"sinaweibosso.1234://response", false},               // Sina Weibo has no library here
        {"https://example.com/", false},
        {"client://nosuchcommand?x=1", true}, // posted, and nothing runs
    };
    for (const auto& c : cases)
        EXPECT_EQ(open(c.url), c.taken) << c.url;
    // Of all the addresses, only the one with WeChat's scheme reached the library.
    EXPECT_EQ(wechat->handed, std::vector<std::string>{std::string(WeChat::kAppId) + "://pay/?ret=0"});
    // No alert named the unknown command, and the probe never ran.
    for (const auto& alert : ui->of("alert"))
        EXPECT_EQ(alert.message.find("nosuchcommand"), std::string::npos) << "an unknown command asks nothing";
    EXPECT_EQ(probe->performed, 0);
}

TEST_F(IncomingUrl, ATavoAddressOpensItsResultPageWithoutAHistoryRecord) {
    const std::string url = "tavo://www.example.com/item?id=7";
    ASSERT_TRUE(open(url));
    const auto presented = ui->of("present");
    ASSERT_FALSE(presented.empty());
    // The presented screen must be a result page carrying the address as its scan result.
    auto page = std::dynamic_pointer_cast<ScanResultViewController>(presented.back().screen);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->scanResult, url);
    EXPECT_EQ(page->codeType, "qrcode");
    // The page is not from a scan, so loading it adds no History row.
    EXPECT_FALSE(page->isFromScan);
    page->viewDidLoad();
    settle();
    EXPECT_EQ(count("History"), 0);
}

TEST_F(IncomingUrl, AClientCommandRunsOnlyAfterTheUserAgrees) {
    const std::string url = "client://probe?text=%E4%BD%A0%E5%A5%BD&n=1";
    // The first alert is answered with the refusing button, so nothing runs.
    ui->answer("取消");
    ASSERT_TRUE(open(url));
    ASSERT_EQ(ui->of("alert").size(), 1u);
    EXPECT_NE(ui->of("alert")[0].message.find("probe"), std::string::npos);
    EXPECT_EQ(probe->performed, 0) << "refused: nothing runs";

    // The second alert is answered with the button that continues, so the probe runs once.
    ui->answer("继续");
    ASSERT_TRUE(open(url));
    ASSERT_EQ(probe->performed, 1);
    EXPECT_EQ(probe->actionUrl, url);
    // The query reaches the command percent-decoded.
    EXPECT_EQ(probe->query, std::optional<std::string>("text=你好&n=1"));
    EXPECT_TRUE(probe->confirm) << "the command is asked to confirm as well";
    EXPECT_EQ(probe->host, nullptr) << "no screen is open: no host";
}
