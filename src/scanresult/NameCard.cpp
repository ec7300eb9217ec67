/*
 * Turns a scanned card text into a CardMessage by the "namecard" rule of a compiled list. For each
 * child pattern that matches, the groups named by that child's replacements go into a map keyed by
 * the replacement name without "$". fill then copies the known keys into card fields.
 */
#include "scanresult/NameCard.h"

#include "platform/Regex.h"
#include "platform/Text.h"
#include "scanresult/RuleLists.h"

#include <map>

namespace morvane {

namespace {

std::optional<std::string> groupOf(const RegexMatch& m, int group) {
    // A group that took no part in the match gives nothing, unlike one that matched empty text.
    if (group < 0 || size_t(group) >= m.groups.size() || !m.participated[size_t(group)])
        return std::nullopt;
    return m.groups[size_t(group)];
}

// The map's keys and the card fields they fill; "note" fills two.
void fill(CardMessage& card, const std::map<std::string, std::string>& fields) {
    // Member pointers let one loop fill every field; keys outside this table are ignored, and
    // absent keys leave their fields unset.
    const std::pair<const char*, std::optional<std::string> CardMessage::*> table[] = {
        {"name", &CardMessage::nameCard},
        {"title", &CardMessage::jobCard},
        {"mobile", &CardMessage::phoneNumCard},
        {"company", &CardMessage::companyCard},
        {"address", &CardMessage::addressCard},
        {"email", &CardMessage::emailCard},
        {"note", &CardMessage::qqCard},
        {"note", &CardMessage::note},
        {"weibo", &CardMessage::weiboCard},
        {"url", &CardMessage::URLCard},
        {"nickname", &CardMessage::nickName},
        {"phone", &CardMessage::phone},
        {"fax", &CardMessage::fax},
        {"zip", &CardMessage::zip},
    };
    for (const auto& [key, field] : table)
        if (auto it = fields.find(key); it != fields.end())
            card.*field = it->second;
}

} // namespace

std::optional<std::string> NameCard::getValueString(const std::string& text, const std::string& pattern, int group) {
    auto m = Regex::firstMatch(pattern, text);
    return m ? groupOf(*m, group) : std::nullopt;
}

std::optional<CardMessage> NameCard::nameCard(const std::string& text) {
    // Nothing when no compiled list exists for "qrcode".
    auto rules = RuleLists::shared().compiledForCodeType("qrcode");
    if (!rules)
        return std::nullopt;
    return nameCard(text, *rules);
}

std::optional<CardMessage> NameCard::nameCard(const std::string& text, const CompiledRules& rules) {
    const auto& list = rules.rules();
    size_t rule = 0;
    while (rule < list.size() && list[rule]._type_en != "namecard")
        ++rule;
    if (rule == list.size())
        return std::nullopt;
    // Values are taken as captured (no trimming), from the first match of each child
    // pattern; a later value for a key replaces an earlier one.
    std::map<std::string, std::string> fields;
    // A namecard rule without the child flag has no children and yields an empty card, not
    // nothing.
    const auto& children = rules.childrenOf(rule);
    for (size_t c = 0; c < children.size(); ++c) {
        const auto matches = rules.childMatches(rule, c, text);
        if (matches.empty())
            continue;
        for (const InsteadRegular& r : rules.replacementsOf(children[c]._idStr)) {
            auto value = groupOf(matches.front(), r._regexGroupID);
            // Empty captures and a lone ":" are dropped; the name "$mobile$" becomes the key
            // "mobile".
            if (value && !value->empty() && *value != ":")
                fields[text::replaceAll(r._regexReplaceName, "$", "")] = *value;
        }
    }
    CardMessage card;
    fill(card, fields);
    return card;
}

} // namespace morvane
