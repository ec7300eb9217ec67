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
