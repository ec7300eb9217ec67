/*
 * Checks one cache's rule set and returns every problem found, or an empty list when there are
 * none. It first makes sure the three tables exist, then walks top-level rules, child patterns and
 * replacements in that order, because each step looks up owners recorded by the one before. Rule
 * ids and child ids share one owner map, so a replacement may belong to either, while only a
 * top-level rule can own a child.
 */
#include "scanresult/RuleCheck.h"

#include "platform/Regex.h"
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "store/DB.h"

#include <map>

namespace morvane {

std::vector<RuleProblem> checkRules(const std::string& ext) {
    std::vector<RuleProblem> problems;
    auto db = DB::open();
    if (!db)
        return {{"", "", "the shared database cannot be opened"}};
    const std::string rt = "RegularContentDB" + ext, ct = "ChildRegexTableDB" + ext, it = "InsteadRegularTableDB" + ext;
    for (const auto& t : {rt, ct, it})
        if (!db->tableExists(t))
            problems.push_back({t, "", "the table is missing"});
    // Any missing table stops the check here, so the reads below never run against an absent
    // table.
    if (!problems.empty())
        return problems;

    std::map<std::string, std::string> owners; // owner id -> its pattern
    std::map<std::string, bool> rulesWithChildren;
    for (const auto& r : RegularContent::findAllFromDB(*db, ext)) {
        if (auto err = Regex::compileError(r._regex); !err.empty())
            problems.push_back({rt, r._idStr, "pattern does not compile (" + err + "): " + r._regex});
        else if (Regex::isSlow(r._regex))
            problems.push_back({rt, r._idStr, std::string(kSlowPattern) + r._regex});
        if (r._codetype != "qrcode" && r._codetype != "onedcode")
            problems.push_back({rt, r._idStr, "unknown code type \"" + r._codetype + "\""});
        // A later row with the same id overwrites the earlier pattern in the map.
        owners[r._idStr] = r._regex;
        rulesWithChildren[r._idStr] = r._ifHasChildRegex == 1;
    }
    for (const auto& c : ChildRegex::findAllFromDB(*db, ext)) {
        if (auto err = Regex::compileError(c._regexContent); !err.empty())
            problems.push_back({ct, c._idStr, "pattern does not compile (" + err + "): " + c._regexContent});
        else if (Regex::isSlow(c._regexContent))
            problems.push_back({ct, c._idStr, std::string(kSlowPattern) + c._regexContent});
        // A child's owner must be a top-level rule; a child that names another child as its owner
        // is reported.
        if (!rulesWithChildren.count(c._regexPid))
            problems.push_back({ct, c._idStr, "owner rule " + c._regexPid + " is missing"});
        owners[c._idStr] = c._regexContent;
    }
    for (const auto& i : InsteadRegular::findAllFromDB(*db, ext)) {
        auto owner = owners.find(i._regexPid);
        if (owner == owners.end()) {
            problems.push_back({it, i._idStr, "owner " + i._regexPid + " is missing"});
            continue;
        }
        // Example: an owner pattern "(a)(b)" has 2 groups, so group 2 passes and group 3 is
        // reported; a negative count skips the check.
        int groups = Regex::groupCount(owner->second);
        if (groups >= 0 && i._regexGroupID > groups)
            problems.push_back({it, i._idStr,
                                "group " + std::to_string(i._regexGroupID) + " is beyond the " +
                                    std::to_string(groups) + " groups of its owner's pattern"});
    }
    return problems;
}

} // namespace morvane
