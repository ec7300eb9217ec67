/*
 * Checks the client's rule-set update against a service that serves a rule set with one extra rule
 * and one page for it. NewRuleSet writes that rule set and page into a temp directory, the
 * ServiceProcess is started on that directory, and the directory is removed when NewRuleSet goes
 * out of scope. hasRule and interpret run the command-line client as separate processes on a given
 * home and parse its JSON, so each check sees only what the client stored on disk. The tests cover
 * a plain update and switch, an update cut off at successive writes by fault injection, and the
 * start command that installs, updates and checks for a new client version.
 */
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "store/Database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
// A rule set with one new rule on top and one page for it. The seed rules take its texts
// ("E2E-42") for plain text; the new rule makes them tickets with their own page.
struct NewRuleSet {
    // Members are initialised before the constructor body runs, and db lives inside dir, so the
    // destructor's single remove_all also deletes the database.
    fs::path dir = makeTempDir("morvane-ruleset");
    fs::path db = dir / "service.sqlite";
    NewRuleSet() {
        json rules = json::array();
        // The regex captures the digits. insteadRegularList maps group 1 of e2e-rule to $n$, which
        // is replaced in htmlContent, so E2E-42 gives $wap$/e2e.html?n=42.
        rules.push_back({{"idStr", "e2e-rule"},
                         {"regex", "^E2E-(\\d+)$"},
                         {"ifHasChildRegex", 0},
                         {"htmlContent", "$wap$/e2e.html?n=$n$"},
                         {"ifHasChildHtml", 0},
                         {"type_en", "ticket"},
                         {"type_ch", "凭证"},
                         {"version", 1},
                         {"summary", "$n$"},
                         {"order", 9999},
                         {"codetype", "qrcode"},
                         {"htmlURL", ""},
                         {"sortNumber", "1"},
                         {"shareText", ""}});
        // Version 1000 is what status must report as ruleSetVersion after the switch; baseResList
        // names the one page the client fetches into wap_res.
        json ruleset = {
            {"version", 1000},
            {"regularContentList", rules},
            {"insteadRegularList",
             {{{"idStr", "e2e-rep"}, {"regexGroupID", 1}, {"regexPid", "e2e-rule"}, {"regexReplaceName", "$n$"}}}},
            {"baseResList",
             {{{"id", "e2e-page"}, {"pid", "0"}, {"type", "wap_res"}, {"filename", "e2e.html"}, {"version", 1}}}}};
        writeFileAtomic(dir / "ruleset.json", ruleset.dump());
        writeFileAtomic(dir / "wap_res" / "e2e.html", "<html><title>e2e</title></html>");
    }
    ~NewRuleSet() { fs::remove_all(dir); }
};

// A failing command returns false instead of asserting, so callers can expect either presence or
// absence of the rule.
bool hasRule(const std::string& home, const std::string& id) {
    auto r = runCli({"--home", home, "--json", "rules", "list"});
    if (r.exitCode != 0)
        return false;
    for (const auto& rule : json::parse(r.out))
        if (rule["id"] == id)
            return true;
    return false;
}

json interpret(const std::string& home, const std::string& text) {
    auto r = runCli({"--home", home, "--json", "interpret", text});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // On failure the EXPECT records it and an empty object is returned, so later comparisons fail
    // rather than json::parse throwing on unusable output.
    return r.exitCode == 0 ? json::parse(r.out) : json::object();
}
} // namespace

TEST(UpdateEndToEnd, TheServiceSwitchesANewClientToItsRuleSet) {
    NewRuleSet rs;
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    fs::path home = makeTempDir();
    // Before any update the seed rules classify E2E-42 as text.
    auto before = interpret(home.string(), "E2E-42");
    EXPECT_EQ(before["type_en"], "text");
    EXPECT_NE(before["regexTypeId"], "e2e-rule");

    // The update must print a stored line for the page it fetched and report that it switched.
    auto first = runCli({"--home", home.string(), "update", "--service", service.base()});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("stored  " + service.base() + "/loganal/resource/wap_res/e2e.html"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("update: switched"), std::string::npos) << first.out;
    EXPECT_TRUE(hasRule(home.string(), "e2e-rule"));

    // A new process recognises the text by the new rule and fills its page from the group.
    auto after = interpret(home.string(), "E2E-42");
    EXPECT_EQ(after["type_en"], "ticket");
    EXPECT_EQ(after["regexTypeId"], "e2e-rule");
    EXPECT_EQ(after["htmlContent"], "$wap$/e2e.html?n=42");
    auto page = runCli({"--home", home.string(), "--json", "open", "E2E-42"});
    ASSERT_EQ(page.exitCode, 0) << page.err;
    // $wap$ resolves to the home's Documents/waptmp directory, which matches mainext being tmp
    // below.
    EXPECT_EQ(json::parse(page.out)["page"],
              "file://" + (home / "Documents/waptmp/wap_res/e2e.html").string() + "?n=42");
    EXPECT_EQ(interpret(home.string(), "tel:10086")["type_en"], "tel") << "the seed rules still serve the rest";

    auto status = runCli({"--home", home.string(), "--json", "status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    auto s = json::parse(status.out);
    // After the switch, tmp is the main extension, and both caches are expected to hold the same
    // RegularContentDB value with syncFlag true.
    EXPECT_EQ(s["mainext"], "tmp");
    EXPECT_EQ(s["ruleSetVersion"], 1000);
    EXPECT_EQ(s["syncFlag"], true);
    EXPECT_EQ(s["caches"]["main"]["RegularContentDB"], s["caches"]["spare"]["RegularContentDB"]);
    EXPECT_TRUE(fs::exists(home / "Documents/waptmp/wap_res/e2e.html"));

    // The service remembered; the second run finds nothing new.
    auto second = runCli({"--home", home.string(), "--json", "update"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(json::parse(second.out)["outcome"], "up-to-date");
    fs::remove_all(home);
}

TEST(UpdateEndToEnd, AClientKilledAnywhereInAnUpdateStaysUsableAndFinishesItNextTime) {
    NewRuleSet rs;
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    fs::path base = makeTempDir();
    const std::string seedHome = (base / "seed").string();
    // An installed client whose spare cache is level, so every write of the update follows.
    ASSERT_EQ(runCli({"--home", seedHome, "update", "--service", "http://127.0.0.1:1"}).exitCode, 1);

    bool completedWithoutFault = false;
    // after is the number of writes allowed before the injected fault. It takes every value from 0
    // to 19 and then every 7th (18, 19, 20, 27, 34, … 398), and the loop stops at the first run
    // that finishes without reaching the fault.
    for (int after = 0; after < 400 && !completedWithoutFault; after += (after < 20 ? 1 : 7)) {
        const fs::path home = base / ("k" + std::to_string(after));
        fs::copy(seedHome, home, fs::copy_options::recursive);
        auto killed = runCli({"--home", home.string(), "update", "--service", service.base()}, "",
                             {{"MORVANEQR_WRITE_FAULT_AFTER", std::to_string(after)}});
        if (killed.exitCode == 0) {
            completedWithoutFault = true;
        } else {
            // A cut-off run must end with exit code 70; any other failing code fails the test.
            ASSERT_EQ(killed.exitCode, 70) << after << killed.out << killed.err;
            // Usable at once: the cache in use is whole, either the old or the new one.
            auto status = runCli({"--home", home.string(), "--json", "status"});
            ASSERT_EQ(status.exitCode, 0) << after << status.err;
            auto s = json::parse(status.out);
            const std::string main = s["mainext"];
            // mainext must be empty (the old cache) or tmp (the new one) and never equal to
            // secondext, and the new rule must be present exactly when the switch happened.
            ASSERT_TRUE(main == "" || main == "tmp") << after;
            ASSERT_NE(s["mainext"], s["secondext"]) << after;
            const bool switched = main == "tmp";
            EXPECT_EQ(hasRule(home.string(), "e2e-rule"), switched) << after;
        }
        // The next run completes the update (the address of a cycle cut short was not
        // remembered, so it is given again).
        auto next = runCli({"--home", home.string(), "--json", "update", "--service", service.base()});
        ASSERT_EQ(next.exitCode, 0) << after << next.out << next.err;
        EXPECT_TRUE(hasRule(home.string(), "e2e-rule")) << after;
        // The page must exist under wap plus whatever mainext is after the finishing run, e.g.
        // Documents/waptmp/wap_res/e2e.html when it is tmp.
        EXPECT_TRUE(fs::exists(
            home / "Documents" /
            ("wap" +
             json::parse(runCli({"--home", home.string(), "--json", "status"}).out)["mainext"].get<std::string>()) /
            "wap_res/e2e.html"))
            << after;
        fs::remove_all(home);
    }
    // This fails if no value of after up to 398 let an update finish without reaching the fault.
    EXPECT_TRUE(completedWithoutFault);
    fs::remove_all(base);
}

TEST(UpdateEndToEnd, StartInstallsUpdatesAndOffersTheServicesNewClient) {
    NewRuleSet rs;
    auto ruleset = json::parse(*readFile(rs.dir / "ruleset.json"));
    // updateInfo makes the served rule set also offer a new client. With forceUpdate true, the
    // test expects a dialog with only the update button and no camera tab.
    ruleset["updateInfo"] = {
        {"result", true}, {"tips", "2.17 扫码更快"}, {"url", "http://get.test/2.17"}, {"forceUpdate", true}};
    writeFileAtomic(rs.dir / "ruleset.json", ruleset.dump());
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    fs::path home = makeTempDir();
    // No desktop: the address is shown instead of handed to a browser.
    const std::map<std::string, std::string> env = {
        {"MORVANEQR_SERVICE", "127.0.0.1:" + std::to_string(service.port())},
        {"MORVANEQR_NETWORK", "1"},
        {"DISPLAY", ""},
        {"WAYLAND_DISPLAY", ""}};

    // --answer picks the named dialog button, so the update address counts as opened; with DISPLAY
    // and WAYLAND_DISPLAY empty it is reported rather than given to a browser.
    auto r = runCli({"--home", home.string(), "--json", "start", "--answer", "更新"}, "", env);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto s = json::parse(r.out);
    EXPECT_EQ(s["installed"], true);
    EXPECT_EQ(s["update"], "switched");
    EXPECT_EQ(s["mainext"], "tmp");
    EXPECT_EQ(s["versionCheck"], "offered");
    EXPECT_EQ(s["dialog"]["message"], "2.17 扫码更快");
    EXPECT_EQ(s["dialog"]["buttons"], json::array({"更新"})) << "a forced update cannot be declined";
    EXPECT_EQ(s["opened"], "http://get.test/2.17");
    EXPECT_TRUE(s["tab"].is_null()) << "a forced update keeps the client from the camera";

    // The service saw the check as the client sends it.
    auto db = Database::open(rs.db, true);
    ASSERT_TRUE(db);
    auto rows = db->query("select method, query, body from report where path = ?",
                          {std::string("/loganal/more/version/getUpdateInfo.action")});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("method"), "POST");
    EXPECT_EQ(rows[0].text("query"), "platform=iphone&version=2.16.2&network=GPRS&ip=");
    EXPECT_EQ(rows[0].text("body"), "");

    // Unanswered, the dialog offers the update and opens nothing; a second start enters at once.
    auto again = runCli({"--home", home.string(), "--json", "start"}, "", env);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    auto a = json::parse(again.out);
    EXPECT_EQ(a["installed"], false);
    EXPECT_EQ(a["update"], "up-to-date");
    EXPECT_TRUE(a["opened"].is_null());
    fs::remove_all(home);
}
