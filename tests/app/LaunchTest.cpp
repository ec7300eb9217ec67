// The client starts the same way whatever face it has: as the command line starts it, as
// the browser shell does and as the test fixtures do, the launch leaves every command
// registered, sync knowing the barcode kinds, every launch hook set and the watcher running.
#include "app/Launch.h"
#include "account/AccountNumber.h"
#include "account/Users.h"
#include "app/MorvaneQRAppDelegate.h"
#include "services/DeviceToken.h"
#include "shell/ShellSession.h"
#include "store/MessageDB.h"
#include "support/FakeUi.h"
#include "support/RunCli.h"
#include "update/UpdateFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// Every command a page can send once the client has started.
const nlohmann::json kCommands = {"addcontact", "alert",   "app",       "audio",        "back",     "browser",
                                  "copy",       "dovi",    "favorite",  "innerBrowser", "innetchk", "login",
                                  "mailto",     "map",     "media",     "paycommit",    "photo",    "promptBox",
                                  "qrcode",     "request", "saveimage", "scan",         "search",   "share",
                                  "sms",        "sound",   "statistic", "tel",          "update"};

// What must hold of a started client, from its launch report.
void expectStarted(const nlohmann::json& report, const std::string& face) {
    SCOPED_TRACE(face);
    EXPECT_TRUE(report.value("registered", false));
    EXPECT_TRUE(report.value("launched", false));
    nlohmann::json commands = report["commands"];
    std::sort(commands.begin(), commands.end());
    nlohmann::json expected = kCommands;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(commands.size(), 29u);
    EXPECT_TRUE(report.value("codeKinds", false));
    ASSERT_TRUE(report["hooks"].is_object());
    for (const auto& [name, set] : report["hooks"].items())
        EXPECT_TRUE(set.get<bool>()) << "hook " << name;
    EXPECT_EQ(report["hooks"].size(), 5u);
    EXPECT_TRUE(report.value("watcher", false));
}

class Launch : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        http->route("need-update209.action", answer(200, "0"));
        http->route("getUpdateInfo.action", answer(200, R"({"result": false})"));
    }
};

} // namespace

TEST_F(Launch, AsTheFixturesStartIt) {
    MorvaneQRAppDelegate& app = launch(LaunchDepth::Application);
    settle();
    expectStarted(app.launchReport(), "fixture");
    // A second launch takes no step again.
    EXPECT_EQ(&launch(LaunchDepth::Application), &app);
    EXPECT_EQ(app.launchReport(), launch(LaunchDepth::Client).launchReport());
}

TEST_F(Launch, AsTheShellStartsIt) {
    ShellChannel channel;
    auto session = ShellSession::create(channel, [](const std::string&) { return std::nullopt; });
    session->install();
    session->launch();
    settle();
    expectStarted(session->app().launchReport(), "shell");
    session.reset();
}

TEST_F(Launch, AsTheCommandLineStartsIt) {
    const CliResult run = runCli({"--home", home.dir().string(), "--json", "start", "--timeout", "20"}, "",
                                 {{"MORVANEQR_SERVICE", "127.0.0.1:1"}});
    const auto out = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(out.is_object()) << run.out << run.err;
    expectStarted(out["launch"], "command line");
}

// A client that only needs its registrations (a command that runs one page) gets them
// without the application's launch, and the same ones.
TEST_F(Launch, TheClientDepthRegistersWithoutLaunchingTheApplication) {
    const nlohmann::json report = launch(LaunchDepth::Client).launchReport();
    EXPECT_TRUE(report["registered"].get<bool>());
    EXPECT_FALSE(report["launched"].get<bool>());
    EXPECT_FALSE(report["watcher"].get<bool>());
    EXPECT_EQ(report["commands"].size(), 29u);
    EXPECT_TRUE(report["codeKinds"].get<bool>());
}

// The push that started the client is kept as a message, without an alert; a registration
// that awaits its account number asks again when the client becomes active.
TEST_F(Launch, TheLaunchNotificationIsKeptWithoutAnAlert) {
    install(); // a launch after the first, which enters at once
    auto ui = std::make_shared<FakeUi>();
    home.env().facilities().ui = ui;
    application().launchNotification = "新的活动";
    launch(LaunchDepth::Application);
    settle();
    bool kept = false;
    for (const auto& day : MessageDB::getDataArrayWithTime())
        for (const auto& message : day)
            kept = kept || message._content == "新的活动";
    EXPECT_TRUE(kept) << "the push that started the client is a message";
    for (const auto& alert : ui->of("alert"))
        EXPECT_NE(alert.title, DeviceToken::kNoticeTitle) << "and raises no alert";
}

TEST_F(Launch, BecomingActivePollsAPendingRegistration) {
    install();
    // A registration that awaits its account number: an identity and no number.
    home.env().preferences().set(Users::kUserIMEI, "IMEI-PENDING");
    Users::shared().setUserStatus(Users::Registered);
    launch(LaunchDepth::Application);
    settle();
    EXPECT_TRUE(http->requestsTo(AccountNumber::kPath).empty());
    home.clock().advance(AccountNumber::kIntervalMs);
    settle();
    EXPECT_EQ(http->requestsTo(AccountNumber::kPath).size(), 1u) << "becoming active started the poll";
}
