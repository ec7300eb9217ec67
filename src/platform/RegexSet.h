#pragma once
#include "platform/Regex.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// A list of patterns compiled once, when the set is made, and then searched over many
// texts by position: no lookup by pattern text and no compile on the way. The rule lists
// keep one per list so that a text is tried against every rule at the cost of the
// searches alone. A pattern that does not compile never matches. Searches follow Regex:
// unanchored over the whole text, case-insensitive unless told otherwise, and bounded by
// Regex::kTimeLimit.
//
// A set is immutable and may be shared between threads; each call borrows a group of
// matchers from the set's own pool for its duration.
class RegexSet {
public:
    explicit RegexSet(const std::vector<std::string>& patterns, bool caseInsensitive = true);
    ~RegexSet();
    RegexSet(const RegexSet&) = delete;
    RegexSet& operator=(const RegexSet&) = delete;

    size_t size() const;
    // The position of the first pattern, in list order, found somewhere in the text. A
    // pattern whose search runs past Regex::kTimeLimit is skipped, and its position added
    // to `timedOut` when given.
    std::optional<size_t> firstFound(const std::string& text, std::vector<size_t>* timedOut = nullptr) const;
    // Every match of the pattern at `index` (none for a position beyond the list); none,
    // and `*timedOut` set, when a search runs past the time limit.
    std::vector<RegexMatch> allMatches(size_t index, const std::string& text, bool* timedOut = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace morvane
