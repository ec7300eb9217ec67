#include "platform/CaseClosedSets.h"
#include "platform/IcuRegex.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

using namespace morvane;

namespace {

// Every match (start, end) of a pattern compiled as written, case-insensitive.
std::vector<std::pair<int, int>> matches(const std::string& pattern, const std::string& text, bool marked) {
    UParseError pe;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(marked ? markCaseClosedSets(pattern) : pattern),
                                   UREGEX_CASE_INSENSITIVE, pe, status));
    EXPECT_TRUE(U_SUCCESS(status)) << pattern;
    if (U_FAILURE(status))
        return {};
    std::unique_ptr<icu::RegexMatcher> m(p->matcher(icu::UnicodeString::fromUTF8(text), status));
    std::vector<std::pair<int, int>> out;
    while (m->find())
        out.emplace_back(m->start(status), m->end(status));
    return out;
}

} // namespace

TEST(CaseClosedSets, MarksOnlySetsThatHoldEveryCaseAlready) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(^\s*(https?://\S+)\s*$)", R"(^(?-i:\s)*(https?://(?-i:\S)+)(?-i:\s)*$)"},
        {R"(^H\*CPC\*([\s\S]*)$)", R"(^H\*CPC\*((?-i:[\s\S])*)$)"},
        {R"(\d{4}-\D)", R"((?-i:\d){4}-(?-i:\D))"},
        {R"([a-z\s]+)", R"([a-z\s]+)"},           // a letter range needs folding: kept
        {R"([^\s])", R"([^\s])"},                 // a negated set: kept
        {R"(\\s)", R"(\\s)"},                     // an escaped backslash, then "s"
        {R"(\Q\s\E\s)", R"(\Q\s\E(?-i:\s))"},     // quoted text is copied as it is
        {R"(\p{L}\w\x{41})", R"(\p{L}\w\x{41})"}, // other escapes: kept
        {R"([[\s][\d]])", R"([[\s][\d]])"},       // nested sets: kept
        {R"([]\s])", R"([]\s])"},                 // a bracket not read plainly: the whole pattern kept
        {R"(a[\s)", R"(a[\s)"},                   // unclosed
    };
    for (const auto& [pattern, marked] : cases)
        EXPECT_EQ(markCaseClosedSets(pattern), marked) << pattern;
}

TEST(CaseClosedSets, MarkedPatternsMatchExactlyWhatTheyMatchedBefore) {
    const std::vector<std::string> patterns{R"(^\s*(https?://\S+)\s*$)", R"(^H\*CPC\*([\s\S]*)$)", R"(\S+@\S+)",
                                            R"(\d+\D?)", R"(TEL:\s*([\d\s]+))"};
    const std::vector<std::string> texts{"HTTP://Example.COM/ÄÖ",         "  https://x.y/ǅǆ \t",
                                         "h*cpc*Kelvin \xE2\x84\xAA ß ẞ", "Mail: A.B@C.D \xC2\xA0 ſ@k",
                                         "tel: 010 8888\u3000x",          "١٢٣ 456 ⅷ"};
    for (const auto& p : patterns)
        for (const auto& t : texts)
            EXPECT_EQ(matches(p, t, true), matches(p, t, false)) << p << " on " << t;
}
