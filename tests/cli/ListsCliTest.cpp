#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane::test;

namespace {

class ListsCli : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", dir.string()});
        return runCli(args, "", {{"MORVANEQR_NETWORK", "2"}});
    }
    std::filesystem::path dir = makeTempDir();
};

} // namespace

TEST_F(ListsCli, FavouritesOnAFreshHome) {
    auto empty = run({"favourites"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_NE(empty.out.find("No favourites"), std::string::npos);

    EXPECT_EQ(run({"favourites", "add", "hello there"}).exitCode, 0);
    auto again = run({"favourites", "add", "hello there"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("不能重复收藏信息"), std::string::npos);

    auto list = run({"--json", "favourites", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    auto json = nlohmann::json::parse(list.out);
    EXPECT_EQ(json["count"], 1);
    ASSERT_EQ(json["groups"].size(), 1u);
    const auto& rec = json["groups"][0]["records"][0];
    EXPECT_EQ(rec["scanCode"], "hello there");
    const std::string id = std::to_string(rec["id"].get<int>());

    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string err;
    } cases[] = {
        {{"favourites", "--page", "2"}, 1, "out of range"},
        {{"favourites", "--kind", "nonsense"}, 1, "unknown kind"},
        {{"favourites", "delete", "999"}, 1, "no favourite with id 999"},
        {{"favourites", "delete", "abc"}, 2, "not a record id"},
        {{"favourites", "delete"}, 2, "exactly one"},
        {{"favourites", "add", "x", "--code-type", "ean"}, 2, "ean"},
        {{"history", "--page", "0"}, 2, ""},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[1] << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"favourites", "delete", id}).exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(run({"--json", "favourites"}).out)["count"], 0);
}

TEST_F(ListsCli, InterpretAndAccount) {
    auto r = run({"--json", "interpret", "ZQ_M_10ABC"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto json = nlohmann::json::parse(r.out);
    for (auto key : {"result", "code_type", "notFoundType", "regex", "regexTypeId", "htmlContent", "summary", "type_en",
                     "type_ch", "allInsteadRegex"})
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json["result"], "ZQ_M_10ABC");

    EXPECT_EQ(run({"account", "login-local", "{\"id\":\"../x\"}"}).exitCode, 1);
    EXPECT_EQ(run({"account", "login-local", "not json"}).exitCode, 1);
    auto in = run({"--json", "account", "login-local", R"({"id":"77","imei":"ab","accountNumber":"13900000000"})"});
    ASSERT_EQ(in.exitCode, 0) << in.err;
    EXPECT_EQ(nlohmann::json::parse(in.out)["store"], "per-user");
    auto status = nlohmann::json::parse(run({"--json", "account"}).out);
    EXPECT_EQ(status["status"], 0);
    EXPECT_EQ(status["accountNumber"], "13900000000");
    auto out = nlohmann::json::parse(run({"--json", "account", "logout"}).out);
    EXPECT_EQ(out["status"], 2);
    EXPECT_EQ(out["store"], "shared");
    EXPECT_EQ(out["lastAccount"], "13900000000");
}
