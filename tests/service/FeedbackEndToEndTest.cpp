/*
 * Runs the reference service as a separate process on a temporary rule set and drives the
 * command-line client against it, with MORVANEQR_SERVICE set to that service. The test walks one
 * device through feedback: an empty list, a refused blank message, a sent message, the stored
 * entry, the operator's answer over the admin HTTP path, and a version check answered from the
 * rule set's updateInfo. OfferingRuleSet owns the temporary folder and removes it when destroyed.
 * cliJson runs one client command and returns its parsed standard output.
 */
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
// An empty rule set that offers a newer client.
struct OfferingRuleSet {
    // Each fixture gets its own folder, and the database lives inside it, so the destructor's
    // remove_all takes the database too.
    fs::path dir = makeTempDir("morvane-ruleset");
    fs::path db = dir / "service.sqlite";
    OfferingRuleSet() {
        // Every rule list is empty; only updateInfo matters here, and it feeds the `version
        // --check` at the end of the test.
        json ruleset = {{"version", 1},
                        {"regularContentList", json::array()},
                        {"insteadRegularList", json::array()},
                        {"baseResList", json::array()},
                        {"updateInfo",
                         {{"result", true},
                          {"tips", "新版本 3.0"},
                          {"url", "http://downloads.example/morvaneqr-3.0"},
                          {"forceUpdate", false}}}};
        writeFileAtomic(dir / "ruleset.json", ruleset.dump());
    }
    ~OfferingRuleSet() { fs::remove_all(dir); }
};

// The exit code is checked with EXPECT so the test goes on after a mismatch, printing the client's
// output and errors.
json cliJson(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, int exitCode = 0) {
    auto r = runCli(args, "", env);
    EXPECT_EQ(r.exitCode, exitCode) << r.out << r.err;
    // Parsing with exceptions off yields a discarded value on non-JSON output. Returning an empty
    // object then makes each later subscript read null, so the following EXPECTs fail instead of
    // throwing.
    auto j = json::parse(r.out, nullptr, false);
    return j.is_discarded() ? json::object() : j;
}
} // namespace

TEST(FeedbackEndToEnd, SentFeedbackIsListedWithTheOperatorsAnswer) {
    OfferingRuleSet rs;
    // The service is declared after rs, so it is destroyed before the rule-set folder is removed.
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    const fs::path home = makeTempDir();
    const std::map<std::string, std::string> env = {{"MORVANEQR_SERVICE", service.base()}};
    const std::vector<std::string> base = {"--home", home.string(), "--json"};
    // The base arguments are prepended, so {"feedback", "list"} becomes {"--home", home, "--json",
    // "feedback", "list"}.
    auto with = [&base](std::vector<std::string> args) {
        args.insert(args.begin(), base.begin(), base.end());
        return args;
    };

    auto empty = cliJson(with({"feedback", "list"}), env);
    EXPECT_EQ(empty["total"], 0);

    // A message of spaces only must end with exit code 1 and exactly one refusal message.
    auto refused = cliJson(with({"feedback", "send", "   "}), env, 1);
    EXPECT_EQ(refused["messages"], json::array({"请您选择反馈内容类型，然后再提交!"}));

    auto sent =
        cliJson(with({"feedback", "send", "扫码 很慢 & 卡", "--category", "1", "--contact", "13800000000"}), env);
    EXPECT_EQ(sent["messages"], json::array({"提交成功，谢谢您的反馈!"}));

    auto listed = cliJson(with({"feedback", "list"}), env);
    ASSERT_EQ(listed["total"], 1);
    const json entry = listed["list"][0];
    // The stored content has every space removed, while the '&' is kept: "扫码 很慢 & 卡" comes back as
    // "扫码很慢&卡".
    EXPECT_EQ(entry["content"], "扫码很慢&卡");
    // Category "1" is listed as a label that starts with its number.
    EXPECT_EQ(entry["category"], "1.扫码页面中");
    EXPECT_EQ(entry["phone"], "13800000000");
    // The time is printed without a '.', so it carries no fractional seconds.
    EXPECT_EQ(entry["time"].get<std::string>().find('.'), std::string::npos);
    EXPECT_FALSE(entry.contains("retext"));

    httplib::Client admin("127.0.0.1", service.port());
    // Id 1 is the first feedback row in the service's fresh database. The answer is posted
    // straight to the service, not through the client.
    auto answered = admin.Post("/admin/guestbook/answer", httplib::Params{{"id", "1"}, {"retext", "已在 2.17 修复"}});
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    // An id with no feedback row must get 404 rather than a silent success.
    auto unknown = admin.Post("/admin/guestbook/answer", httplib::Params{{"id", "99"}, {"retext", "x"}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    auto again = cliJson(with({"feedback", "list"}), env);
    EXPECT_EQ(again["list"][0]["retext"], "已在 2.17 修复");

    // Another device sees none of it.
    const fs::path other = makeTempDir();
    // This command is built without `with`, so it runs under the other home and must see an empty
    // list.
    auto theirs = cliJson({"--home", other.string(), "--json", "feedback", "list"}, env);
    EXPECT_EQ(theirs["total"], 0);

    // newer, url and messages come from the updateInfo written by OfferingRuleSet.
    auto version = cliJson(with({"version", "--check"}), env);
    EXPECT_EQ(version["newer"], true);
    EXPECT_EQ(version["url"], "http://downloads.example/morvaneqr-3.0");
    EXPECT_EQ(version["messages"], json::array({"新版本 3.0"}));
    // Both homes are removed by hand, so an ASSERT failure earlier leaves them behind.
    fs::remove_all(home);
    fs::remove_all(other);
}
