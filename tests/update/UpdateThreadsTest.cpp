/*
 * Exercises the UpdateThreads cycle against a fake server. The cycle checks the version, fetches a
 * change set, downloads resources, imports them into the spare cache, switches caches, then levels
 * the old cache. Each test routes replies, calls run(), lets settle() drain the work, and checks
 * the outcome and preferences. It also checks the local version, the rule lists and the captured
 * log. Every test starts from an installed, levelled pair of caches with main "" and version 5.
 */
#include "update/UpdateFixture.h"

#include "platform/DiskFault.h"
#include "platform/FileUtil.h"
#include "scanresult/RuleLists.h"
#include "store/DB.h"
#include "update/ResourceCache.h"
#include "update/UpdateThreads.h"

#include <gtest/gtest.h>
#include <mutex>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
// Route keys for the version check and the change-set request. kBase is the resource base URL sent
// inside each change set.
constexpr const char* kCheck = "need-update209.action";
constexpr const char* kChanges = "start-up-iphone209.action";
constexpr const char* kBase = "http://res.test/";

HttpResponse ok(std::string body) {
    HttpResponse r;
    r.status = 200;
    r.body = std::move(body);
    return r;
}

// A single rule whose `idStr` "fresh-rule" is what the tests later look for in the database, the
// rule lists and the change request.
json newRule() {
    return {{"idStr", "fresh-rule"}, {"regex", "^FRESH(\\d+)$"},
            {"ifHasChildRegex", 0},  {"htmlContent", "$wap$/fresh.html"},
            {"ifHasChildHtml", 0},   {"type_en", "text"},
            {"type_ch", "文本"},     {"version", 1},
            {"summary", "$title$"},  {"order", 5000},
            {"codetype", "qrcode"},  {"htmlURL", ""},
            {"sortNumber", "1"},     {"shareText", ""}};
}

// Child and replacement lists are always empty. Resources are listed under `res`, resolved against
// kBase.
json changeSet(json rules, json resources = json::array()) {
    return {{"regularContentList", rules},
            {"childRegexList", json::array()},
            {"insteadRegularList", json::array()},
            {"res", {{"resBaseUrl", kBase}, {"baseResList", resources}}}};
}
} // namespace

class UpdateThreadsTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        installAndLevel();
        ResourceCache::setLocalVersion(5);
        // Version 5 makes serve(5, …) an equal version and serve(6, …) a newer one. Clearing the
        // log keeps install messages from satisfying logged().
        log.clear();
    }
    UpdateThreads& worker() { return UpdateThreads::shared(); }
    void serve(int version, const json& set) {
        // The trailing newline is part of the reply; the equal-version test shows it is still read
        // as the number 5.
        http->route(kCheck, ok(std::to_string(version) + "\n"));
        http->route(kChanges, ok(set.dump()));
        // Every resource request under kBase gets the same HTML body.
        http->route(kBase, ok("<html>fresh</html>"));
    }
};

// 5 against local 5: the cycle stops after the check, with exactly one check and no change
// request.
TEST_F(UpdateThreadsTest, EqualVersionsSendNoChangeRequest) {
    serve(5, changeSet({newRule()}));
    worker().run();
    settle();
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::UpToDate);
    EXPECT_EQ(http->requestsTo(kCheck).size(), 1u);
    EXPECT_TRUE(http->requestsTo(kChanges).empty());
}

// The check body carries the local version and the OS, with equal `imei` and `imsi`. Without a
// stored location, lat/lon are "0". "39.9,116.4" is sent with six decimals, "39.900000" and
// "116.400000".
TEST_F(UpdateThreadsTest, TheCheckCarriesTheClientAndItsPosition) {
    serve(5, changeSet(json::array()));
    worker().run();
    settle();
    auto body = json::parse(http->requestsTo(kCheck).at(0).body);
    EXPECT_EQ(body["mobileVer"], 5);
    EXPECT_EQ(body["os"], "iphone");
    EXPECT_EQ(body["imei"], body["imsi"]);
    EXPECT_EQ(body["lat"], "0") << "no position: the check still goes out";
    EXPECT_EQ(body["lon"], "0");

    home.env().preferences().set("settings.location", "39.9,116.4");
    worker().run();
    settle();
    body = json::parse(http->requestsTo(kCheck).at(1).body);
    EXPECT_EQ(body["lat"], "39.900000");
    EXPECT_EQ(body["lon"], "116.400000");
}

// Version 6 with an empty rule list is not applied. The "?" default shows kMainExt is present and
// still "", and the version stays 5.
TEST_F(UpdateThreadsTest, AnEmptyChangeSetKeepsTheVersion) {
    serve(6, changeSet(json::array()));
    worker().run();
    settle();
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::NoUpdateData);
    EXPECT_TRUE(logged("no update data = "));
    EXPECT_EQ(ResourceCache::localVersion(), 5);
    EXPECT_EQ(home.env().preferences().getString(ResourceCache::kMainExt, "?"), "");
    // The next cycle asks again.
    worker().run();
    settle();
    EXPECT_EQ(http->requestsTo(kChanges).size(), 2u);
}

// The first half checks the switch to "tmp" and the copy back into "", which sets the flag, clears
// the sync data and makes the tables match. The second half serves version 7 and expects the
// switch back to "".
TEST_F(UpdateThreadsTest, ASwitchMovesToTheSpareCacheAndTheCopyBringsTheOldOneLevel) {
    serve(6,
          changeSet({newRule()},
                    {{{"id", "f1"}, {"type", "wap_res"}, {"filename", "fresh.html"}, {"version", 1}, {"pid", "0"}}}));
    auto before = RuleLists::shared().QrCode_Array();
    worker().run();
    settle();
    ASSERT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::Switched);
    auto& prefs = home.env().preferences();
    EXPECT_EQ(prefs.getString(ResourceCache::kMainExt), "tmp");
    EXPECT_EQ(prefs.getString(ResourceCache::kSecondExt, "?"), "");
    EXPECT_EQ(ResourceCache::localVersion(), 6);
    EXPECT_TRUE(logged("切换完成，现在主目录是 " + ResourceCache::wap("tmp").string()));

    // The rule lists were reloaded from the new main cache.
    auto now = RuleLists::shared().QrCode_Array();
    ASSERT_FALSE(now->empty());
    EXPECT_EQ(now->front()._idStr, "fresh-rule");
    EXPECT_EQ(before->size() + 1, now->size());

    // The copy that follows re-applied the change set to the old main cache.
    EXPECT_TRUE(prefs.getBool(ResourceCache::kSyncFlag));
    EXPECT_EQ(prefs.getString(ResourceCache::kSyncData, "?"), "");
    EXPECT_TRUE(DB::open()->queryOne("select 1 from RegularContentDB where _idStr = 'fresh-rule'"));
    EXPECT_EQ(readFile(ResourceCache::resourceRoot("") / "fresh.html").value_or(""), "<html>fresh</html>");
    EXPECT_EQ(count("baseSrc"), count("baseSrctmp"));

    // The next update goes the other way, into "".
    ResourceCache::setLocalVersion(6);
    json second = newRule();
    second["idStr"] = "second-rule";
    // A new fake so that request index 0 below is this cycle's change request.
    http = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    serve(7, changeSet({second}));
    worker().run();
    settle();
    ASSERT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::Switched);
    EXPECT_EQ(prefs.getString(ResourceCache::kMainExt, "?"), "");
    // The change request named what the main cache "tmp" holds.
    auto request = json::parse(http->requestsTo(kChanges).at(0).body);
    bool listed = false;
    for (const auto& r : request["scantype"])
        listed = listed || r["id"] == "fresh-rule";
    EXPECT_TRUE(listed);
}

// The first serve() is replaced by a fake with no kBase route, so only the resource download
// fails.
TEST_F(UpdateThreadsTest, AFailedDownloadSwitchesNothing) {
    serve(6, changeSet({newRule()}, {{{"id", "f1"}, {"type", "wap_res"}, {"filename", "fresh.html"}, {"version", 1}}}));
    http = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    http->route(kCheck, ok("6"));
    http->route(
        kChanges,
        ok(changeSet({newRule()}, {{{"id", "f1"}, {"type", "wap_res"}, {"filename", "fresh.html"}, {"version", 1}}})
               .dump()));
    // No route for the resource: the download fails.
    worker().run();
    settle();
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::ImportFailed);
    EXPECT_TRUE(logged("更新错误"));
    auto& prefs = home.env().preferences();
    EXPECT_EQ(prefs.getString(ResourceCache::kMainExt, "?"), "");
    EXPECT_TRUE(prefs.getBool(ResourceCache::kSyncFlag));
    // The flag stays set, but the change set waits in kSyncData, and nothing moves: main "",
    // version 5, rule lists unchanged.
    EXPECT_FALSE(prefs.getString(ResourceCache::kSyncData).empty()) << "kept for the next attempt";
    EXPECT_EQ(ResourceCache::localVersion(), 5);
    EXPECT_EQ(RuleLists::shared().QrCode_Array()->front()._idStr == "fresh-rule", false);
}

// Unparsable kSyncData makes the spare copy fail, leaving the cycle waiting with a retry pending.
TEST_F(UpdateThreadsTest, TheImportWaitsForTheSpareCopyAndAFailedCopyIsRetried) {
    auto& prefs = home.env().preferences();
    // The spare cache is not level and its copy fails the first time.
    prefs.set(ResourceCache::kSyncFlag, false);
    prefs.set(ResourceCache::kSyncData, "not a change set");
    serve(6, changeSet({newRule()}));
    worker().run();
    settle();
    EXPECT_TRUE(logged("同步错误,一会儿再重新同步"));
    EXPECT_TRUE(logged("等待同步操作完成中"));
    EXPECT_TRUE(worker().cycleRunning());
    EXPECT_TRUE(worker().copyRetryPending());

    // Still waiting a few seconds on; the copy is retried after 30 seconds.
    log.clear();
    // At 5 s the cycle still waits and no sync has started.
    home.env().loop().advance(5000);
    EXPECT_TRUE(logged("等待同步操作完成中"));
    EXPECT_FALSE(logged("开始同步"));
    prefs.set(ResourceCache::kSyncData, ""); // the retry copies the whole main cache
    // 5 s plus 25 s reaches the 30 s retry; with kSyncData cleared the retry copies the whole main
    // cache.
    home.env().loop().advance(25000);
    settle();
    EXPECT_TRUE(logged("开始同步"));
    EXPECT_TRUE(logged("同步完成"));
    // One more second lets the wait see level caches and go on to import.
    home.env().loop().advance(1000);
    settle();
    EXPECT_TRUE(logged("开始更新"));
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::Switched);
}

TEST_F(UpdateThreadsTest, RequestFailuresAndBadRepliesEndTheCycle) {
    struct Case {
        HttpResponse check, changes;
        UpdateThreads::Outcome outcome;
        const char* log;
    } cases[] = {
        {HttpResponse{0, "", {}, "Connection"}, ok("{}"), UpdateThreads::Outcome::RequestFailed,
         "请求更新接口连接错误[Connection]"},
        {ok("6"), HttpResponse{500, "", {}, ""}, UpdateThreads::Outcome::RequestFailed, "请求更新接口连接错误"},
        {ok("6"), ok("<html>"), UpdateThreads::Outcome::BadReply, "server update data error = <html>"},
        {ok("6"), ok(json{{"regularContentList", {{{"idStr", json::object()}}}}}.dump()),
         UpdateThreads::Outcome::BadReply, "server update data error"},
        // A version check answered with garbage or nothing is no version at all.
        {ok("<html>garbage</html>"), ok("{}"), UpdateThreads::Outcome::BadReply, "not a version number"},
        {ok(""), ok("{}"), UpdateThreads::Outcome::BadReply, "not a version number"},
        // A reply beyond its size limit (the check's is 64 KiB) is not taken.
        {ok("6" + std::string(100 * 1024, ' ')), ok("{}"), UpdateThreads::Outcome::RequestFailed, "reply larger than"},
    };
    for (const auto& c : cases) {
        // Each case gets its own fake and an empty log, so requests and messages from earlier
        // cases do not count.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        http->route(kCheck, c.check);
        http->route(kChanges, c.changes);
        log.clear();
        worker().run();
        settle();
        EXPECT_EQ(worker().lastOutcome(), c.outcome) << c.log;
        EXPECT_TRUE(logged(c.log)) << c.log;
        EXPECT_EQ(home.env().preferences().getString(ResourceCache::kMainExt, "?"), "");
        // The cycle must end not busy, or the next case's run() would not start a new one.
        EXPECT_FALSE(worker().busy());
    }
}

TEST_F(UpdateThreadsTest, ACancelledCycleNeverSwitches) {
    serve(6, changeSet({newRule()}));
    // The cycle waits for the spare cache to be level before it imports; it is cancelled
    // there, and the wait's next turn, after the copy, must not import or switch.
    home.env().preferences().set(ResourceCache::kSyncFlag, false);
    // Both pool threads are held until the cycle is cancelled, so the spare copy cannot
    // level the caches before the check's answer finds them unlevel.
    std::mutex held;
    // The test thread holds `held`, so both submitted tasks block inside the pool.
    std::unique_lock hold(held);
    for (int i = 0; i < 2; ++i)
        home.env().pool().submit([&held] { std::lock_guard wait(held); });
    worker().run();
    // settle() cannot be used while the tasks are blocked, since waiting for the pool would never
    // return; only the loop is run.
    home.env().loop().runUntilIdle();
    // Read before cancel(), which may end the cycle and change cycleRunning().
    const bool waiting = worker().cycleRunning() && logged("等待同步操作完成中");
    worker().cancel();
    hold.unlock();
    ASSERT_TRUE(waiting);
    // Five one-second turns give the wait its chances to run after the copy has finished.
    for (int i = 0; i < 5; ++i) {
        home.env().loop().advance(1000);
        settle();
    }
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::Cancelled);
    EXPECT_FALSE(logged("开始更新"));
    EXPECT_EQ(home.env().preferences().getString(ResourceCache::kMainExt, "?"), "");
    EXPECT_EQ(ResourceCache::localVersion(), 5);
}

TEST_F(UpdateThreadsTest, AnUnusableServiceAddressIsNamed) {
    ::setenv("MORVANEQR_SERVICE", "http://bad host", 1);
    worker().run();
    settle();
    ::unsetenv("MORVANEQR_SERVICE");
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::RequestFailed);
    EXPECT_NE(worker().lastError().find("MORVANEQR_SERVICE"), std::string::npos) << worker().lastError();
    // The bad address is reported by name and no request is sent at all.
    EXPECT_TRUE(http->requests().empty());
}

TEST_F(UpdateThreadsTest, OnAFullDiskNothingIsSwitchedOrReportedDone) {
    serve(6, changeSet({newRule()}));
    DiskFault::setFull(true);
    worker().run();
    settle();
    // Cleared before the checks so the fault does not reach later tests.
    DiskFault::setFull(false);
    EXPECT_EQ(worker().lastOutcome(), UpdateThreads::Outcome::ImportFailed);
    EXPECT_EQ(home.env().preferences().getString(ResourceCache::kMainExt, "?"), "");
    EXPECT_EQ(ResourceCache::localVersion(), 5);
}
