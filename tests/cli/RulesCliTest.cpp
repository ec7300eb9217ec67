#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane::test;

TEST(RulesCli, ListsTheSeedRulesOfAFreshHome) {
    auto dir = makeTempDir();
    auto r = runCli({"--home", dir.string(), "--json", "rules", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto rules = nlohmann::json::parse(r.out);
    ASSERT_GT(rules.size(), 3u);
    // qrcode rules first, each code type in descending order
    int last = 1 << 30;
    for (const auto& rule : rules) {
        if (rule["codeType"] != "qrcode")
            break;
        EXPECT_LE(rule["order"].get<int>(), last);
        last = rule["order"];
    }
    auto check = runCli({"--home", dir.string(), "rules", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    std::filesystem::remove_all(dir);
}

TEST(RulesCli, UsageErrorsExitWithTwo) {
    auto dir = makeTempDir();
    for (auto args :
         std::vector<std::vector<std::string>>{{"--home", dir.string()},
                                               {"--home", dir.string(), "rules", "list", "--code-type", "barcode"},
                                               {"--home", dir.string(), "nonsense"}}) {
        auto r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    std::filesystem::remove_all(dir);
}
