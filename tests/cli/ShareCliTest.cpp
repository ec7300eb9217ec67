/*
 * Covers sharing commands against a home where sharing targets cannot reach their applications.
 * Each test gets its own temporary home, which the fixture removes. `run` adds `--home` and
 * empties the display variables. The commands report through a JSON array of events whose last
 * entry carries the final title and message.
 */
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

namespace {
const std::map<std::string, std::string> kNoDesktop = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

class ShareCli : public ::testing::Test {
protected:
    // Each test has its own fixture instance, so each gets a fresh home that is removed when the
    // test ends.
    ~ShareCli() override { fs::remove_all(dir); }
    CliResult run(std::vector<std::string> rest) {
        rest.insert(rest.begin(), {"--home", dir.string()});
        return runCli(rest, "", kNoDesktop);
    }
    fs::path dir = makeTempDir();
};
} // namespace

// Storing the same favourite from the same page twice gives the duplicate message the second time,
// and `favourites list` still holds a single row.
TEST_F(ShareCli, BridgeFavouriteStoresOnceAndReports) {
    const std::vector<std::string> favourite = {
        "--json", "bridge", "http://client[favorite:http://a.cn/]", "--on", "http://a.cn/", "--answer", "确定"};
    auto r = run(favourite);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto events = nlohmann::json::parse(r.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["message"], "收藏成功") << r.out;

    r = run(favourite);
    EXPECT_EQ(nlohmann::json::parse(r.out).back()["message"], "不能重复收藏信息") << r.out;

    auto list = run({"--json", "favourites", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    auto json = nlohmann::json::parse(list.out);
    EXPECT_EQ(json["count"], 1);
    EXPECT_EQ(json["groups"][0]["records"][0]["scanCode"], "http://a.cn/");
}

TEST_F(ShareCli, TargetsWithoutTheirApplicationsFailWithTheirMessages) {
    struct Case {
        std::string to;
        std::string title, message;
    };
    // Each target is expected to fail with exit status 1 and the target's own alert title and
    // message.
    for (const auto& c : std::vector<Case>{{"wechat-friend", "温馨提示", "您还没有安装微信或者您的版本不支持分享功能!"},
                                           {"sina", "新浪微博提示", "登陆失败,请重新尝试!"}}) {
        auto r = run({"--json", "share", "--to", c.to, "--body", "hi"});
        EXPECT_EQ(r.exitCode, 1) << c.to << r.err;
        auto events = nlohmann::json::parse(r.out);
        ASSERT_FALSE(events.empty()) << c.to;
        EXPECT_EQ(events.back()["title"], c.title) << r.out;
        EXPECT_EQ(events.back()["message"], c.message) << r.out;
    }
}

// The tencent target does not finish; it emits an "authorise" event whose URL must contain the
// expected authorize path and client_id query, and then exits with 1.
TEST_F(ShareCli, TencentPrintsTheAuthorisationAddressAndWaitsForTheRedirect) {
    auto r = run({"--json", "share", "--to", "tencent", "--body", "hi"});
    EXPECT_EQ(r.exitCode, 1);
    auto events = nlohmann::json::parse(r.out);
    bool asked = false;
    for (const auto& e : events)
        if (e["event"] == "authorise") {
            asked = true;
            EXPECT_NE(e["url"].get<std::string>().find("/cgi-bin/oauth2/authorize?client_id=437290156&"),
                      std::string::npos);
        }
    EXPECT_TRUE(asked) << r.out;
}
