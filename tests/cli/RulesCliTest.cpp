/*
 * Checks the `rules` command on a fresh home. The list of seed rules must come grouped by code
 * type, with qrcode first and each group in descending order, and `rules check` must pass. Wrong
 * invocations must exit with usage status 2 and print something on standard error.
 */
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using namespace morvane::test;

TEST(RulesCli, ListsTheSeedRulesOfAFreshHome) {
    auto dir = makeTempDir();
    auto r = runCli({"--home", dir.string(), "--json", "rules", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto rules = nlohmann::json::parse(r.out);
    ASSERT_GT(rules.size(), 3u);
    // qrcode rules first, each code type's rules together and in descending order
    std::vector<std::string> types;
    // `types` records each code type in the order its run began, so a type that turns up again
    // after another type is caught. `last` holds the previous order seen for each type, and
    // `compared` counts the pairs actually checked.
    std::map<std::string, int> last;
    int compared = 0;
    for (const auto& rule : rules) {
        const std::string type = rule["codeType"];
        if (types.empty() || types.back() != type) {
            EXPECT_EQ(std::count(types.begin(), types.end(), type), 0) << type << " rules are not together";
            types.push_back(type);
        }
        const int order = rule["order"];
        if (last.count(type)) {
            EXPECT_LE(order, last[type]) << type;
            ++compared;
        }
        last[type] = order;
    }
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), "qrcode");
    // Guards against a list where almost every type has a single rule, which would let the
    // ordering check pass while testing nothing.
    EXPECT_GT(compared, 2) << "the order of too few rules was compared";
    auto check = runCli({"--home", dir.string(), "rules", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    std::filesystem::remove_all(dir);
}

TEST(RulesCli, UsageErrorsExitWithTwo) {
    auto dir = makeTempDir();
    // No command at all, a code-type filter of "barcode" on `rules list`, and an unknown command.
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
