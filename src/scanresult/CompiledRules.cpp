/*
 * Compiles a rule list once: rule patterns in one RegexSet and every child pattern in a second,
 * flat RegexSet. A per-rule entry holds that rule's children, where they start in the flat set,
 * and its precomputed replacements. After construction only the set of ids already warned about
 * changes, under its mutex.
 */
#include "scanresult/CompiledRules.h"

#include "platform/Logger.h"

namespace morvane {

namespace {

// One pattern per rule, so position i in rulePatterns_ is rule i.
std::vector<std::string> rulePatterns(const std::vector<RegularContent>& rules) {
    std::vector<std::string> out;
    out.reserve(rules.size());
    for (const auto& r : rules)
        out.push_back(r._regex);
    return out;
}

bool hasChildren(const RegularContent& rule) {
    // Only exactly 1 marks a rule with child patterns; any other value counts as none.
    return rule._ifHasChildRegex == 1;
}

// An empty list that replacementsOf can return by reference for ids that own no replacements.
const std::vector<InsteadRegular> kNone;

} // namespace

std::vector<CompiledRules::Entry> CompiledRules::entriesOf(const std::vector<RegularContent>& rules,
                                                           const std::vector<ChildRegex>& children) {
    std::unordered_map<std::string, std::vector<ChildRegex>> byOwner;
    for (const auto& c : children)
        byOwner[c._regexPid].push_back(c);
    // One entry per rule, empty for unflagged rules. firstChild counts the children of earlier
    // flagged rules: A with 2, B unflagged and C with 3 put A at 0 and C at 2.
    std::vector<Entry> entries(rules.size());
    size_t next = 0;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!hasChildren(rules[i]))
            continue;
        Entry& e = entries[i];
        e.firstChild = next;
        if (auto it = byOwner.find(rules[i]._idStr); it != byOwner.end())
            e.children = it->second;
        next += e.children.size();
    }
    return entries;
}

// Every rule's child patterns, one rule after the other: the positions entriesOf gave.
std::vector<std::string> CompiledRules::childPatternsOf(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        for (const auto& c : e.children)
            out.push_back(c._regexContent);
    return out;
}

// The initializers rely on the header's member order: rules_ comes before entries_ and
// rulePatterns_, and entries_ before childPatterns_.
CompiledRules::CompiledRules(List rules, const std::vector<ChildRegex>& children,
                             const std::vector<InsteadRegular>& replacements)
    : rules_(rules ? std::move(rules) : std::make_shared<const std::vector<RegularContent>>()),
      entries_(entriesOf(*rules_, children)), rulePatterns_(rulePatterns(*rules_)),
      childPatterns_(childPatternsOf(entries_)) {
    // Filled before the loop below, which reads it through replacementsOf.
    for (const auto& r : replacements)
        byOwner_[r._regexPid].push_back(r);

    // Which rules each child id belongs to, so that a rule's replacements can be taken in
    // stored order across all its child patterns (a replacement counts once per rule).
    std::unordered_map<std::string, std::vector<size_t>> rulesOfChild;
    for (size_t i = 0; i < rules_->size(); ++i) {
        Entry& e = entries_[i];
        if (!hasChildren((*rules_)[i])) {
            e.all = replacementsOf((*rules_)[i]._idStr);
            continue;
        }
        for (const auto& c : e.children) {
            auto& owners = rulesOfChild[c._idStr];
            // Because i only rises, checking the last owner alone keeps a rule that lists a child
            // id twice from being added twice.
            if (owners.empty() || owners.back() != i)
                owners.push_back(i);
        }
    }
    // Walking the replacements keeps stored order across a rule's children: child X owning r1 and
    // r3 and child Y owning r2 give r1, r2, r3.
    for (const auto& r : replacements) {
        auto it = rulesOfChild.find(r._regexPid);
        if (it == rulesOfChild.end())
            continue;
        for (size_t rule : it->second)
            entries_[rule].all.push_back(r);
    }
}

void CompiledRules::reportTimeOut(const std::string& id, const std::string& pattern) const {
    {
        std::lock_guard lock(reportedMutex_);
        // Only the first report of an id gets past the insert, so each id warns once for this
        // object's life; the log call runs outside the lock.
        if (!reported_.insert(id).second)
            return;
    }
    Logger::warn("rule " + id + ": the pattern " + pattern +
                 " ran past the time limit and was skipped for this text (it backtracks without bound)");
}

std::optional<size_t> CompiledRules::choose(const std::string& text) const {
    std::vector<size_t> timedOut;
    auto found = rulePatterns_.firstFound(text, &timedOut);
    for (size_t i : timedOut)
        reportTimeOut((*rules_)[i]._idStr, (*rules_)[i]._regex);
    return found;
}

std::vector<RegexMatch> CompiledRules::ruleMatches(size_t rule, const std::string& text) const {
    bool timedOut = false;
    auto matches = rulePatterns_.allMatches(rule, text, &timedOut);
    if (timedOut)
        reportTimeOut((*rules_)[rule]._idStr, (*rules_)[rule]._regex);
    return matches;
}

std::vector<RegexMatch> CompiledRules::childMatches(size_t rule, size_t child, const std::string& text) const {
    const Entry& e = entries_[rule];
    if (child >= e.children.size())
        return {};
    bool timedOut = false;
    // The rule-local child index becomes its position in the flat set.
    auto matches = childPatterns_.allMatches(e.firstChild + child, text, &timedOut);
    if (timedOut)
        reportTimeOut(e.children[child]._idStr, e.children[child]._regexContent);
    return matches;
}

const std::vector<InsteadRegular>& CompiledRules::replacementsOf(const std::string& ownerId) const {
    auto it = byOwner_.find(ownerId);
    return it == byOwner_.end() ? kNone : it->second;
}

} // namespace morvane
