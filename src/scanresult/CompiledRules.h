#pragma once
#include "platform/RegexSet.h"
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace morvane {

// One rule list ready for interpretation: the rules' patterns and their child patterns
// compiled once, and the child patterns and replacements of the cache read once. It is
// built whole when the lists are (re)loaded and never changed afterwards, so a text
// being interpreted keeps the set it started with and a reload drops every cached piece.
class CompiledRules {
public:
    using List = std::shared_ptr<const std::vector<RegularContent>>;

    // `children` and `replacements` are every row of the cache's two tables in stored order.
    CompiledRules(List rules, const std::vector<ChildRegex>& children, const std::vector<InsteadRegular>& replacements);

    const std::vector<RegularContent>& rules() const { return *rules_; }
    // The first rule, in list order, whose pattern is found in the text. A rule (or child
    // pattern) whose search runs past the regular-expression time limit is skipped for
    // that text and reported once, as a warning naming the rule.
    std::optional<size_t> choose(const std::string& text) const;
    // The child patterns of a rule that has them (its flag set), in stored order.
    const std::vector<ChildRegex>& childrenOf(size_t rule) const { return entries_[rule].children; }
    std::vector<RegexMatch> ruleMatches(size_t rule, const std::string& text) const;
    std::vector<RegexMatch> childMatches(size_t rule, size_t child, const std::string& text) const;
    // The replacements owned by a rule or child pattern id, in stored order.
    const std::vector<InsteadRegular>& replacementsOf(const std::string& ownerId) const;
    // Every replacement of a rule: its own, or those of all its child patterns when it
    // has them, in stored order.
    const std::vector<InsteadRegular>& allReplacementsOf(size_t rule) const { return entries_[rule].all; }

private:
    struct Entry {
        std::vector<ChildRegex> children;
        size_t firstChild = 0; // position of children[0] in childPatterns_
        std::vector<InsteadRegular> all;
    };
    static std::vector<Entry> entriesOf(const std::vector<RegularContent>& rules,
                                        const std::vector<ChildRegex>& children);
    static std::vector<std::string> childPatternsOf(const std::vector<Entry>& entries);
    void reportTimeOut(const std::string& id, const std::string& pattern) const;
    mutable std::mutex reportedMutex_;
    mutable std::unordered_set<std::string> reported_;
    List rules_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::vector<InsteadRegular>> byOwner_;
    RegexSet rulePatterns_;
    RegexSet childPatterns_;
};

} // namespace morvane
