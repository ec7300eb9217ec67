#pragma once
#include <string>
#include <vector>

namespace morvane {

// Looks for faults in one cache's rule set: patterns that do not compile, child
// patterns and replacements whose owner is missing, group numbers beyond the groups
// of the owner's pattern. Such rules never crash anything (a broken pattern simply
// never matches), but they are dead weight the service should mend.
struct RuleProblem {
    std::string table;
    std::string id;
    std::string message;
};

std::vector<RuleProblem> checkRules(const std::string& ext);

} // namespace morvane
