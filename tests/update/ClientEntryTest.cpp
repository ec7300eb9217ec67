/*
 * Tests how the client entry reacts to the version check. Entering rereads the rule lists, starts
 * the update worker and posts one version request. The service reply then decides which tab is
 * selected, whether an update dialog appears and which address the launcher opens. SetUp calls
 * installAndLevel, sets the local resource version to 5 and answers the worker's need-update
 * request with "5". It also puts a fake UI on home's environment and a fake launcher on env(), so
 * tests can script dialog answers and read back what was shown and opened. Each test calls
 * settle() after enter() so queued replies and callbacks run before the checks.
 */
#include "update/UpdateFixture.h"

#include "platform/Launcher.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleLists.h"
#include "support/FakeLauncher.h"
#include "support/FakeUi.h"
#include "update/ClientEntry.h"
#include "update/ResourceCache.h"

#include <gtest/gtest.h>

using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
// Only the tail of the version request path. It serves both as the route for the reply and as the
// filter for recorded requests. The full URL checked in the first test contains it.
constexpr const char* kVersion = "getUpdateInfo.action";
} // namespace

class ClientEntryTest : public UpdateTest {
protected:
    // The base setup runs first, because the following steps use its home and http members.
    void SetUp() override {
        UpdateTest::SetUp();
        installAndLevel();
        // With local version 5 and a need-update reply of "5", the first test expects the worker's
        // outcome to be UpToDate.
        ResourceCache::setLocalVersion(5);
        http->route("need-update209.action", answer(200, "5"));
        home.env().facilities().ui = ui;
        env().facilities().launcher = launcher;
    }
    // Returns the selected tab indices, one per "tab" event in order, by parsing each event title
    // with std::stoi. A title that is not a number throws, and the test fails.
    std::vector<int> tabs() const {
        std::vector<int> out;
        for (const auto& e : ui->of("tab"))
            out.push_back(std::stoi(e.title));
        return out;
    }
    // Shared pointers, so the fixture keeps reading the same fakes that the code under test writes
    // to.
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
};

// The rule is inserted into the table before enter() and the list size is checked before settle().
// This shows that enter() rereads the lists at once, not on a later callback. Network status "2"
// has to appear as WIFI in the query.
TEST_F(ClientEntryTest, EnteringLoadsTheRulesStartsTheWorkerAndAsksForANewClient) {
    home.env().preferences().set("settings.network", "2");
    http->route(kVersion, answer(200, R"({"result": false})"));
    const size_t before = RuleLists::shared().QrCode_Array()->size();
    RegularContent added;
    added._idStr = "entry-rule";
    added._regex = "^ENTRY$";
    ASSERT_TRUE(RegularContent::insertWithRegularContent(added, ""));
    ClientEntry entry;
    entry.enter();
    EXPECT_EQ(RuleLists::shared().QrCode_Array()->size(), before + 1) << "the lists are read again on entry";
    settle();

    // Exactly one POST with an empty body. Every parameter travels in the query string, and ip is
    // left empty.
    auto checks = http->requestsTo(kVersion);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].method, "POST");
    EXPECT_EQ(checks[0].body, "");
    EXPECT_EQ(checks[0].url, home.env().settings().serviceBase() +
                                 "/loganal/more/version/getUpdateInfo.action?platform=iphone&version=2.16.2"
                                 "&network=WIFI&ip=");
    EXPECT_EQ(http->requestsTo("need-update209.action").size(), 1u) << "the update worker ran its cycle";
    EXPECT_EQ(UpdateThreads::shared().lastOutcome(), UpdateThreads::Outcome::UpToDate);
    EXPECT_EQ(entry.versionCheck(), ClientEntry::Check::Current);
}

// versionRequest() only builds the request, so no reply is needed. Status "0" gives an empty
// network value, "1" gives GPRS and "2" gives WIFI.
TEST_F(ClientEntryTest, TheNetworkKindFollowsTheStatus) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "&network=&ip="}, {"1", "&network=GPRS&ip="}, {"2", "&network=WIFI&ip="}};
    for (auto [status, query] : cases) {
        home.env().preferences().set("settings.network", status);
        EXPECT_NE(ClientEntry::versionRequest().url.find(query), std::string::npos) << status;
    }
}

// Every answer of the service and what the client does with it: the tab it selects, the
// dialog it shows (buttons), and the address it opens when the user taps the answer.
TEST_F(ClientEntryTest, TheAnswerSelectsTheCameraOrOffersTheNewClient) {
    // In the forced case no tab is selected and the dialog offers only "更新". Every other case
    // selects tab 1.
    struct Case {
        const char* name;
        HttpResponse reply;
        const char* tap; // "" leaves the dialog unanswered
        std::vector<int> tabs;
        std::vector<std::string> buttons; // empty: no dialog
        std::vector<std::string> opened;
    };
    // The object is left unclosed, so each case appends its own forceUpdate field or just the
    // closing brace.
    const std::string offer = R"({"result": true, "tips": "2.17 is out", "url": "http://get.test/2.17")";
    // A result of 1 and a forceUpdate of 0 count as true and false, and an upper-case HTTP scheme
    // is accepted. A string flag, a missing url, a file: address, a list, non-JSON text, a 500
    // status or status 0 all end like "no newer client": tab 1, no dialog, nothing opened.
    const Case cases[] = {
        {"no newer client", answer(200, R"({"result": false, "url": "http://get.test/"})"), "", {1}, {}, {}},
        {"offer declined", answer(200, offer + R"(, "forceUpdate": false})"), "取消", {1}, {"取消", "更新"}, {}},
        {"offer taken", answer(200, offer + "}"), "更新", {1}, {"取消", "更新"}, {"http://get.test/2.17"}},
        {"numeric flags",
         answer(200, R"({"result": 1, "tips": "2.17 is out", "url": "HTTP://get.test/2.17", "forceUpdate": 0})"),
         "更新",
         {1},
         {"取消", "更新"},
         {"HTTP://get.test/2.17"}},
        {"forced update",
         answer(200, offer + R"(, "forceUpdate": true})"),
         "更新",
         {},
         {"更新"},
         {"http://get.test/2.17"}},
        {"no answer", answer(0, ""), "", {1}, {}, {}},
        {"server error", answer(500, offer + "}"), "", {1}, {}, {}},
        {"not JSON", answer(200, "<html>busy</html>"), "", {1}, {}, {}},
        {"a list", answer(200, "[true]"), "", {1}, {}, {}},
        {"flag of the wrong type", answer(200, offer + R"(, "forceUpdate": "yes"})"), "", {1}, {}, {}},
        {"offer without an address",
         answer(200, R"({"result": true, "tips": "t", "forceUpdate": true})"),
         "",
         {1},
         {},
         {}},
        {"offer of a local file",
         answer(200, R"({"result": true, "url": "file:///etc/passwd", "forceUpdate": true})"),
         "",
         {1},
         {},
         {}},
    };
    // One route returns whatever reply holds at the time of the request, captured by reference.
    // Each case therefore only reassigns reply instead of adding routes.
    HttpResponse reply;
    http->route(kVersion, [&reply](const HttpRequest&) { return reply; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        ui->events.clear();
        launcher->opened.clear();
        // The answer is queued before enter(), so it is waiting when the dialog appears during
        // settle().
        if (*c.tap)
            ui->answer(c.tap);
        ClientEntry entry;
        entry.enter();
        settle();
        // The check counts as done in every case, including failed or unreadable replies.
        EXPECT_TRUE(entry.versionCheckDone());
        EXPECT_EQ(tabs(), c.tabs);
        auto alerts = ui->of("alert");
        if (c.buttons.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "更新提示");
            EXPECT_EQ(alerts[0].message, "2.17 is out");
            EXPECT_EQ(alerts[0].buttons, c.buttons);
        }
        EXPECT_EQ(launcher->opened, c.opened);
        // Drops any queued answer that no dialog consumed, so it cannot answer the next case's
        // dialog.
        ui->answers.clear();
    }
}

// The entry is destroyed before settle(), so the reply arrives after it is gone. Even with "更新"
// queued, no alert is shown, nothing is opened, and the worker's delegate ends up null.
TEST_F(ClientEntryTest, AnAnswerAfterTheEntryIsGoneIsIgnored) {
    http->route(kVersion, answer(200, R"({"result": true, "url": "http://get.test/", "forceUpdate": true})"));
    ui->answer("更新");
    {
        ClientEntry entry;
        entry.enter();
    }
    settle();
    EXPECT_TRUE(ui->of("alert").empty());
    EXPECT_TRUE(launcher->opened.empty());
    EXPECT_EQ(UpdateThreads::shared().delegate(), nullptr);
}
