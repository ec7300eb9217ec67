/*
 * Tests the static regex helpers. Searches are case-insensitive and unanchored by default, and
 * matches give groups with participation flags and a byte start. Broken patterns fail quietly and
 * report -1 groups. A pattern is compiled only once, however often it is used.
 */
#include "platform/Regex.h"

#include <gtest/gtest.h>

using morvane::Regex;

TEST(Regex, CaseInsensitiveUnanchoredSearch) {
    EXPECT_TRUE(Regex::search("^http", "HTTP://X"));
    EXPECT_TRUE(Regex::search("b+", "aaabbbccc"));
    EXPECT_FALSE(Regex::search("^b", "ab"));
    // Passing false as the third argument turns off case-insensitive matching.
    EXPECT_FALSE(Regex::search("^http", "HTTP://X", false));
}

TEST(Regex, GroupsAndAllMatches) {
    auto m = Regex::firstMatch("(a)(x)?(b)", "zzab");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->groups.size(), 4u);
    EXPECT_EQ(m->groups[0], "ab");
    EXPECT_EQ(m->groups[2], "");
    EXPECT_FALSE(m->participated[2]);
    EXPECT_EQ(m->start, 2u);

    auto all = Regex::allMatches("名(\\d)", "名1 名2 名3");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].groups[1], "3");
}

TEST(Regex, BrokenPatternNeverMatchesNorCrashes) {
    for (const char* bad : {"(", "[a-", "*x", "(?<", "\\"}) {
        EXPECT_FALSE(Regex::isValid(bad)) << bad;
        EXPECT_FALSE(Regex::search(bad, "anything"));
        EXPECT_TRUE(Regex::allMatches(bad, "anything").empty());
        EXPECT_EQ(Regex::groupCount(bad), -1);
    }
}

TEST(Regex, CompilesEachPatternOnce) {
    const std::string pattern = "^unique-pattern-(\\d+)$";
    // The first call compiles and caches the pattern, so the count taken after it must not move.
    Regex::search(pattern, "unique-pattern-1");
    const size_t before = Regex::compileCount();
    for (int i = 0; i < 100; ++i)
        Regex::search(pattern, "unique-pattern-" + std::to_string(i));
    EXPECT_EQ(Regex::compileCount(), before);
}
