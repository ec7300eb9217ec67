#pragma once
#include <string>
#include <vector>

namespace morvane {

// Looks for faults in one cache's rule set: patterns that do not compile or that
// backtrack without bound (Regex::isSlow), child patterns and replacements whose owner is
// missing, group numbers beyond the groups of the owner's pattern. Such rules never crash
// or hang anything (a broken pattern never matches, a runaway search is stopped by the
// time limit), but they are dead weight the service should mend.
struct RuleProblem {
    std::string table;
    std::string id;
    std::string message;
};

std::vector<RuleProblem> checkRules(const std::string& ext);

// The start of the problem text of a pattern that backtracks without bound.
inline constexpr const char* kSlowPattern =
    "pattern backtracks without bound (skipped where it runs past the time limit): ";

} // namespace morvane
