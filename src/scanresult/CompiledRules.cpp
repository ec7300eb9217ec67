#include "scanresult/CompiledRules.h"

namespace morvane {

namespace {

std::vector<std::string> rulePatterns(const std::vector<RegularContent>& rules) {
    std::vector<std::string> out;
    out.reserve(rules.size());
    for (const auto& r : rules)
        out.push_back(r._regex);
    return out;
}

bool hasChildren(const RegularContent& rule) {
    return rule._ifHasChildRegex == 1;
}

std::unordered_map<std::string, std::vector<ChildRegex>> childrenByOwner(const std::vector<ChildRegex>& children) {
    std::unordered_map<std::string, std::vector<ChildRegex>> out;
    for (const auto& c : children)
        out[c._regexPid].push_back(c);
    return out;
}

std::vector<std::string> childPatterns(const std::vector<RegularContent>& rules,
                                       const std::unordered_map<std::string, std::vector<ChildRegex>>& byOwner) {
    std::vector<std::string> out;
    for (const auto& r : rules) {
        if (!hasChildren(r))
            continue;
        if (auto it = byOwner.find(r._idStr); it != byOwner.end())
            for (const auto& c : it->second)
                out.push_back(c._regexContent);
    }
    return out;
}

const std::vector<InsteadRegular> kNone;

} // namespace

CompiledRules::CompiledRules(List rules, const std::vector<ChildRegex>& children,
                             const std::vector<InsteadRegular>& replacements)
    : rules_(rules ? std::move(rules) : std::make_shared<const std::vector<RegularContent>>()),
      rulePatterns_(rulePatterns(*rules_)), childPatterns_(childPatterns(*rules_, childrenByOwner(children))) {
    const auto kids = childrenByOwner(children);
    for (const auto& r : replacements)
        byOwner_[r._regexPid].push_back(r);

    // Which rules each child id belongs to, so that a rule's replacements can be taken in
    // stored order across all its child patterns (a replacement counts once per rule).
    std::unordered_map<std::string, std::vector<size_t>> rulesOfChild;
    entries_.resize(rules_->size());
    size_t next = 0;
    for (size_t i = 0; i < rules_->size(); ++i) {
        const RegularContent& rule = (*rules_)[i];
        Entry& e = entries_[i];
        if (!hasChildren(rule)) {
            e.all = replacementsOf(rule._idStr);
            continue;
        }
        e.firstChild = next;
        if (auto it = kids.find(rule._idStr); it != kids.end())
            e.children = it->second;
        next += e.children.size();
        for (const auto& c : e.children) {
            auto& owners = rulesOfChild[c._idStr];
            if (owners.empty() || owners.back() != i)
                owners.push_back(i);
        }
    }
    for (const auto& r : replacements) {
        auto it = rulesOfChild.find(r._regexPid);
        if (it == rulesOfChild.end())
            continue;
        for (size_t rule : it->second)
            entries_[rule].all.push_back(r);
    }
}

std::optional<size_t> CompiledRules::choose(const std::string& text) const {
    return rulePatterns_.firstFound(text);
}

std::vector<RegexMatch> CompiledRules::ruleMatches(size_t rule, const std::string& text) const {
    return rulePatterns_.allMatches(rule, text);
}

std::vector<RegexMatch> CompiledRules::childMatches(size_t rule, size_t child, const std::string& text) const {
    const Entry& e = entries_[rule];
    if (child >= e.children.size())
        return {};
    return childPatterns_.allMatches(e.firstChild + child, text);
}

const std::vector<InsteadRegular>& CompiledRules::replacementsOf(const std::string& ownerId) const {
    auto it = byOwner_.find(ownerId);
    return it == byOwner_.end() ? kNone : it->second;
}

} // namespace morvane
