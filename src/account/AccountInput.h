#pragma once
#include <optional>
#include <string>

namespace morvane {

// The input rules the account screens share: field limits and the checks of a new password.
class AccountInput {
public:
    // Whether a field that accepts at most `limit` characters (UTF-16 units, as the
    // phone counts them) can hold `text`.
    static bool fits(const std::string& text, size_t limit);
    // The profile fields' rule, by display length (1 for ASCII, 2 for most Chinese
    // characters): an insertion is refused once the current text reaches the limit;
    // deletions (an empty replacement) are always accepted.
    static bool acceptsProfileEdit(const std::string& current, const std::string& replacement, int limit);
    // The check of a new password and its confirmation (blanks stripped): the message
    // to show, or nothing when they may be sent.
    static std::optional<std::string> newPasswordProblem(const std::string& password, const std::string& confirmation);

    static constexpr size_t kAccountLimit = 12;
    static constexpr size_t kPasswordLimit = 6;
};

} // namespace morvane
