#pragma once
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The one place that speaks ICU regular expressions. Patterns are compiled once and
// cached (per process, with one matcher per thread), so hot paths never compile a
// pattern twice. A pattern that ICU cannot compile never matches anything.
// Searches are unanchored over the whole text; case-insensitive unless told otherwise.
struct RegexMatch {
    std::vector<std::string> groups; // [0] the whole match, then groups 1..n; "" when a group took no part
    std::vector<bool> participated;
    size_t start = 0, end = 0; // byte offsets of the whole match in the UTF-8 text
};

class Regex {
public:
    // Every search is bounded: ICU stops it after this many ticks of its match engine's
    // clock (one tick is 10,000 steps, well under a millisecond) and the search finds
    // nothing. A pattern that backtracks without bound, such as ^(a+)+$ on forty "a" and
    // a "b", would otherwise run for hours; the seed rules need a few ticks at most on the
    // longest text a code holds.
    static constexpr int32_t kTimeLimit = 1000;
    // The limit of the probes of isSlow(): a pattern that needs this much on a text of
    // forty characters backtracks without bound.
    static constexpr int32_t kProbeTimeLimit = 20;

    // Whether a pattern backtracks without bound: whether it has a repeated group (the
    // only place such backtracking comes from) and then runs into kProbeTimeLimit on one
    // of a few texts made to provoke it (a run of one character, then one that breaks the
    // match). Cheap for the ordinary pattern, which has no repeated group.
    static bool isSlow(const std::string& pattern, bool caseInsensitive = true);

    // Empty when the pattern compiles; otherwise ICU's error name.
    static std::string compileError(const std::string& pattern, bool caseInsensitive = true);
    static bool isValid(const std::string& pattern) { return compileError(pattern).empty(); }

    static bool search(const std::string& pattern, const std::string& text, bool caseInsensitive = true);
    static bool fullMatch(const std::string& pattern, const std::string& text, bool caseInsensitive = true);
    static std::optional<RegexMatch> firstMatch(const std::string& pattern, const std::string& text,
                                                bool caseInsensitive = true);
    static std::vector<RegexMatch> allMatches(const std::string& pattern, const std::string& text,
                                              bool caseInsensitive = true);
    // Number of capture groups of the pattern; -1 when it does not compile.
    static int groupCount(const std::string& pattern);

    // Number of patterns compiled so far (tests check that nothing compiles twice).
    static size_t compileCount();
};

} // namespace morvane
