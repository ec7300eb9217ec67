#pragma once
#include "scanresult/CompiledRules.h"
#include "store/CardMessage.h"

#include <optional>
#include <string>

namespace morvane {

// Scanned business cards (MECARD- or vCard-like texts) to card fields, by the rules that
// recognise them: the child patterns of the "namecard" rule capture the fields and the
// names of their replacements ("$name$", "$mobile$"...) say which field each capture fills.
class NameCard {
public:
    // The fields of `text` by the "namecard" rule of the current QR rule list; nothing
    // when the list holds no such rule.
    static std::optional<CardMessage> nameCard(const std::string& text);
    // The same over a given rule list.
    static std::optional<CardMessage> nameCard(const std::string& text, const CompiledRules& rules);

    // The text of group `group` in the first match of `pattern` (case-insensitive) in
    // `text`; nothing when the pattern does not match, does not compile, or has no such
    // group.
    static std::optional<std::string> getValueString(const std::string& text, const std::string& pattern, int group);
};

} // namespace morvane
