/*
 * Tests the ordered pattern set. The first matching pattern is chosen by its place in the list,
 * and broken patterns keep their place but never match. Matches report groups and byte offsets.
 * Patterns are compiled lazily and once each, even when several threads use the set at the same
 * time.
 */
#include "platform/RegexSet.h"
#include "platform/Regex.h"

#include <gtest/gtest.h>
#include <thread>

using namespace morvane;

TEST(RegexSet, FindsTheFirstPatternInOrderAndSkipsBrokenOnes) {
    const RegexSet set({"^http", "(unclosed", "\\d{3}", "b\\d"});
    EXPECT_EQ(set.size(), 4u);
    // In abc 123 b1 both pattern 2 and pattern 3 match; 2 wins because the order is by index, not
    // by position in the text. The broken pattern 1 does not even match its own text.
    struct Case {
        std::string text;
        std::optional<size_t> first;
    } cases[] = {
        {"HTTP://x 123", 0}, {"abc 123 b1", 2}, {"b1 only", 3}, {"(unclosed", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(set.firstFound(c.text), c.first) << c.text;
    EXPECT_TRUE(set.allMatches(1, "(unclosed").empty());
    // An index past the end gives no matches instead of failing.
    EXPECT_TRUE(set.allMatches(9, "anything").empty());
}

TEST(RegexSet, AllMatchesGiveGroupsAndByteOffsets) {
    const RegexSet set({"(\\d+)(x)?"});
    auto matches = set.allMatches(0, "二维 12x 7");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].groups, (std::vector<std::string>{"12x", "12", "x"}));
    EXPECT_EQ(matches[0].start, 7u); // after two three-byte characters and a space
    EXPECT_EQ(matches[1].groups, (std::vector<std::string>{"7", "7", ""}));
    EXPECT_EQ(matches[1].participated, (std::vector<bool>{true, true, false}));
}

TEST(RegexSet, CompilesEachPatternOnceWhenFirstTriedWhileServingThreadsAtOnce) {
    std::vector<std::string> patterns;
    for (int i = 0; i < 50; ++i)
        patterns.push_back("^key" + std::to_string(i) + "=(\\d+)$");
    const size_t before = Regex::compileCount();
    const RegexSet set(patterns);
    EXPECT_EQ(Regex::compileCount(), before) << "nothing is compiled before it is tried";
    // The search stops at the first pattern found: only the patterns up to it are compiled.
    EXPECT_EQ(set.firstFound("KEY2=7"), 2u);
    // Patterns 0, 1 and 2 were tried, which makes three compiles.
    EXPECT_EQ(Regex::compileCount(), before + 3);

    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 300; ++n) {
                // Since 7 and 50 share no factor, every thread reaches each index from 0 to 49, so
                // all 50 patterns get compiled during the run. The = after the number keeps key1
                // from matching a KEY10 text.
                const int i = (n * 7 + t) % 50;
                const std::string text = "KEY" + std::to_string(i) + "=" + std::to_string(n);
                auto all = set.allMatches(size_t(i), text);
                if (set.firstFound(text) != size_t(i) || all.size() != 1 || all[0].groups[1] != std::to_string(n))
                    ++wrong[size_t(t)];
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    // Exactly one compile per pattern, although four threads try the patterns concurrently.
    EXPECT_EQ(Regex::compileCount(), before + patterns.size());
}
