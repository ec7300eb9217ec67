#pragma once
#include "platform/Regex.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// A list of patterns searched over many texts by position, with no lookup by pattern
// text. Each pattern is compiled the first time it is tried and kept, so a text decided by
// the first rules of a list compiles only those, and later texts compile nothing. A
// pattern that does not compile never matches. Searches follow Regex: unanchored over the
// whole text, case-insensitive unless told otherwise, and bounded by Regex::kTimeLimit.
//
// A set may be shared between threads (the first compile of a pattern happens once); each
// call borrows a group of matchers from the set's own pool for its duration.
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
