/*
 * Implements the shared account input checks: the UTF-16 field limit, the profile edit rule and
 * the new-password messages.
 */
#include "account/AccountInput.h"

#include "platform/Text.h"

namespace morvane {

bool AccountInput::fits(const std::string& text, size_t limit) {
    // Counting UTF-16 units makes a character outside the Basic Multilingual Plane count as two.
    return text::toUtf16(text).size() <= limit;
}

bool AccountInput::acceptsProfileEdit(const std::string& current, const std::string& replacement, int limit) {
    // An empty replacement is always accepted; otherwise the result depends on text::convertToInt
    // of the current text being below the limit.
    return replacement.empty() || text::convertToInt(current) < limit;
}

std::optional<std::string> AccountInput::newPasswordProblem(const std::string& password,
                                                            const std::string& confirmation) {
    const std::string p = text::stripBlankCharacter(password);
    const std::string c = text::stripBlankCharacter(confirmation);
    // The password is checked first, so when both are blank the password message is shown.
    if (p.empty())
        return "密码不能为空!";
    if (c.empty())
        return "确认密码不能为空!";
    if (p != c)
        return "密码输入不一致";
    return std::nullopt;
}

} // namespace morvane
