// A rule pattern that backtracks without bound is stopped by the time limit, skipped for
// that text and reported once; `rules check` and the import name such patterns; the seed
// rules never come near the limit.
#include "platform/Logger.h"
#include "platform/Regex.h"
#include "platform/RegexSet.h"
#include "scanresult/CompiledRules.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleCheck.h"
#include "store/DB.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

// Forty a then b. Nested quantifiers such as (a+)+ try every split of the a run before failing at
// b, which takes far more than the time limit allows, while a{40}b matches directly.
const std::string kHostile = std::string(40, 'a') + "b";

// A minimal text rule with the given id and pattern.
RegularContent rule(const std::string& id, const std::string& regex) {
    RegularContent r;
    r._idStr = id;
    r._regex = regex;
    r._htmlContent = "$wap$/text.html";
    r._type_en = "text";
    r._type_ch = "文本";
    return r;
}

} // namespace

TEST(RuleTimeLimit, ARunawayPatternIsSkippedAndTheNextOneChosen) {
    const RegexSet set({"^(a+)+$", "^(a|aa)*$", "a{40}b"});
    std::vector<size_t> timedOut;
    // Patterns 0 and 1 are stopped and listed in timedOut. Pattern 2 matches, so its index is
    // returned.
    EXPECT_EQ(set.firstFound(kHostile, &timedOut), 2u);
    EXPECT_EQ(timedOut, (std::vector<size_t>{0, 1}));
    bool stopped = false;
    // A stopped search gives no matches and sets the flag, so the caller can tell it apart from a
    // plain miss.
    EXPECT_TRUE(set.allMatches(0, kHostile, &stopped).empty());
    EXPECT_TRUE(stopped);
    // On an ordinary text the same pattern matches as before.
    EXPECT_EQ(set.firstFound("aaaa"), 0u);
    // Regex::search also reports a timeout as no match.
    EXPECT_FALSE(Regex::search("^(a+)+$", kHostile));
}

TEST(RuleTimeLimit, CompiledRulesReportEachRunawayRuleOnce) {
    std::vector<std::string> warnings;
    Logger::setSink([&](const std::string& line) { warnings.push_back(line); });
    auto rules = std::make_shared<const std::vector<RegularContent>>(
        std::vector<RegularContent>{rule("evil", "^(a+)+$"), rule("plain", "b$")});
    const CompiledRules compiled(rules, {}, {});
    // evil times out on each call and plain (b$) is chosen. The three calls together must log only
    // one warning, and it must name the rule.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(compiled.choose(kHostile), 1u);
    Logger::setSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("rule evil"), std::string::npos) << warnings[0];
}

TEST(RuleTimeLimit, SlowPatternsAreToldFromOrdinaryOnes) {
    // Nested or overlapping repeats, as in (a+)+, (\d+)*, (\w|\w)+ and (x+x+)+, count as slow. A
    // fixed count such as {12}, a group of fixed text like (ab)+, and a ( inside a character class
    // do not.
    struct Case {
        const char* pattern;
        bool slow;
    } cases[] = {
        {"^(a+)+$", true},    {"(\\d+)*x", true},         {"^(\\w|\\w)+@", true},
        {"(.*a){12}", false}, {"^http://(\\S+)$", false}, {"^([0-9]{13})$", false},
        {"^(ab)+$", false},   {"(x+x+)+y", true},         {"[(]+", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Regex::isSlow(c.pattern), c.slow) << c.pattern;
}

class SeedRuleTimes : public test::HomeTest {};

TEST_F(SeedRuleTimes, TheSeedRulesNeverComeNearTheLimit) {
    ASSERT_TRUE(DB::open());
    std::vector<std::string> warnings;
    Logger::setSink([&](const std::string& line) { warnings.push_back(line); });
    // Reads the seed rules from the resource database, not from the test home's tables.
    auto seed = RegularContent::findAllFromDB(*DB::openForRes(), "");
    ASSERT_GT(seed.size(), 3u);
    std::vector<std::string> patterns;
    for (const auto& r : seed) {
        // The probe limit is a fiftieth of the match limit.
        EXPECT_FALSE(Regex::isSlow(r._regex)) << r._idStr << " " << r._regex;
        patterns.push_back(r._regex);
    }
    // The longest texts a code holds, of the characters the rules look for.
    const RegexSet set(patterns);
    for (const char* unit : {"a", "0", "http://", "1;", "BEGIN:VCARD\n", ":", " ", "MECARD:N:", "@a."}) {
        std::string text;
        while (text.size() < 2953)
            text += unit;
        std::vector<size_t> timedOut;
        // A byte that none of the units contains is appended to each text before the search.
        set.firstFound(text + "\x01", &timedOut);
        EXPECT_TRUE(timedOut.empty()) << unit;
    }
    Logger::setSink(nullptr);
    for (const auto& p : checkRules(""))
        EXPECT_EQ(p.message.find("backtracks"), std::string::npos) << p.id;
    // No warning may be logged during the searches above, since the sink was cleared before
    // checkRules ran.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SeedRuleTimes, RulesCheckNamesARunawayPattern) {
    ASSERT_TRUE(DB::open());
    // The table is created before the insert, and both steps must succeed.
    ASSERT_TRUE(DB::open()->exec(*RegularContent::createTableSql("")));
    ASSERT_TRUE(RegularContent::insertWithRegularContent(rule("evil", "^(a+)+$"), ""));
    bool named = false;
    for (const auto& p : checkRules(""))
        named = named || (p.id == "evil" && p.message.find("backtracks") != std::string::npos);
    EXPECT_TRUE(named);
}
