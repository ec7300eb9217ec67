/*
 * Interprets one decoded text against the rule list of its code type. The constructor picks the
 * matching rule and copies its page template, summary, kind and child and replacement lists.
 * ReplaceHTMLString then fills capture groups into the placeholders, and CleanAndDoSomeReplace
 * fills the fixed placeholders and blanks any rule placeholder still left. The compiled list stays
 * in rules_ for the object's life, so substitution uses the same list the rule was chosen from,
 * even after a reload.
 */
#include "scanresult/ScanResult.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Reachability.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "scanresult/KMSType.h"
#include "scanresult/RuleLists.h"
#include "services/MorvaneQRAPP.h"
#include "store/CacheExtension.h"

namespace morvane {

using text::replaceAll;

namespace {

// Page values are escaped for HTML and then percent-encoded.
std::string pageValue(const std::string& v) {
    return text::encodeURL(text::htmlEscapedString(v));
}

// A captured value as it fills a placeholder: spaces trimmed, leading semicolons dropped.
std::string cleanCapture(const std::string& v) {
    std::string s = text::stripBlankCharacter(v);
    size_t i = 0;
    // Example: ";;abc" becomes "abc", because the loop stops at index 2 and substr(2) is taken; a
    // value made only of semicolons becomes empty.
    while (i < s.size() && s[i] == ';')
        ++i;
    return s.substr(i);
}

std::string secureHostBase() {
    std::string host = env().settings().get("secureHost");
    // Trailing slashes are dropped, so "host/" and "host" give the same base.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

} // namespace

ScanResult::ScanResult(const std::string& decoded, const std::string& codeType) : result(decoded), code_type(codeType) {
    // The list is taken once: a reload replaces the lists, never the one walked here.
    rules_ = RuleLists::shared().compiledForCodeType(codeType);
    // A code type with no list, meaning any type other than the two, is treated the same as a text
    // that no rule matches.
    std::optional<size_t> index = rules_ ? rules_->choose(decoded) : std::nullopt;
    if (!index) {
        rules_.reset();
        notFoundType = true;
        // Without a rule, the summary is the raw text.
        summary = decoded;
        regex.clear();
        hasChildRegex = false;
        return;
    }
    chosen_ = *index;
    const RegularContent& chosen = rules_->rules()[chosen_];
    notFoundType = false;
    regex = chosen._regex;
    htmlContent = chosen._htmlContent;
    summary = chosen._summary;
    regexTypeId = chosen._idStr;
    type_en = chosen._type_en;
    type_ch = chosen._type_ch;
    hasChildRegex = chosen._ifHasChildRegex == 1;
    if (hasChildRegex)
        childRegex = rules_->childrenOf(chosen_);
    // For a QR code of kind "KMSType", the kind comes from KMSType's reading of the text; when
    // that yields no kind, "http" is used and type_ch keeps the rule's value.
    if (codeType == "qrcode" && type_en == "KMSType") {
        KMSType kms(decoded);
        if (kms.type_en) {
            type_en = kms.type_en;
            type_ch = kms.type_ch;
        } else {
            type_en = "http";
        }
    }
    allInsteadRegex = rules_->allReplacementsOf(chosen_);
}

ScanResult ScanResult::interpret(const std::string& decoded, const std::string& codeType) {
    ScanResult r(decoded, codeType);
    r.ReplaceHTMLString();
    return r;
}

void ScanResult::ReplaceHTMLString() {
    // With no rule, htmlContent is empty unless it was set before this call, so the fallback page
    // is normally used.
    if (notFoundType) {
        // No rule, so no page of its own: the raw text on the fallback page.
        if (!htmlContent)
            htmlContent = kFallbackPage;
        htmlContent = replaceAll(*htmlContent, "$text$", pageValue(result));
    } else if (rules_) {
        // A chosen rule's patterns are already compiled with its list.
        if (hasChildRegex) {
            // With child patterns, each child's matches fill the replacements owned by that child;
            // the top-level pattern's own replacements are not used on this path.
            const auto& children = rules_->childrenOf(chosen_);
            for (size_t i = 0; i < children.size(); ++i)
                fill(rules_->childMatches(chosen_, i, result), rules_->replacementsOf(children[i]._idStr));
        } else {
            fill(rules_->ruleMatches(chosen_, result), rules_->replacementsOf(regexTypeId));
        }
    }
    CleanAndDoSomeReplace();
}

void ScanResult::DoFindAndReplaceWithRegexStr(const std::string& pattern, const std::string& ownerId) {
    const auto matches = Regex::allMatches(pattern, result);
    // When nothing matches, both texts are left untouched.
    if (matches.empty())
        return;
    // Without a list (no rule matched), the replacements are read from the store by owner id.
    if (rules_)
        fill(matches, rules_->replacementsOf(ownerId));
    else
        fill(matches, InsteadRegular::findRegexReplaceNameByPIDStr(ownerId));
}

void ScanResult::fill(const std::vector<RegexMatch>& matches, const std::vector<InsteadRegular>& replacements) {
    for (const auto& match : matches) {
        for (const auto& r : replacements) {
            // A group the pattern does not have fills nothing; the clean-up removes it.
            if (r._regexGroupID < 0 || size_t(r._regexGroupID) >= match.groups.size())
                continue;
            if (r._regexReplaceName.empty())
                continue;
            const std::string v = cleanCapture(match.groups[size_t(r._regexGroupID)]);
            // An empty capture or a lone ":" does not fill anything; the placeholder stays for the
            // clean-up to remove.
            if (v.empty() || v == ":")
                continue;
            // replaceAll replaces every occurrence, so the first match with a usable value fills a
            // placeholder and later matches find it gone, unless the value itself contains the
            // placeholder.
            summary = replaceAll(summary, r._regexReplaceName, v);
            // The summary gets the plain value, and the page gets the escaped and encoded one.
            if (htmlContent)
                htmlContent = replaceAll(*htmlContent, r._regexReplaceName, pageValue(v));
        }
    }
}

void ScanResult::CleanAndDoSomeReplace() {
    if (htmlContent) {
        std::string& h = *htmlContent;
        // A value is worked out only when the page still holds its placeholder, at the
        // moment of its step, so a page without identity or network placeholders costs
        // no lookups.
        auto step = [&h](const char* placeholder, auto value) {
            if (h.find(placeholder) != std::string::npos)
                h = replaceAll(h, placeholder, value());
        };
        // "$result$" goes in raw and "$content$" escaped and encoded; each lambda runs at most
        // once, and only if its placeholder is present.
        step("$result$", [&] { return result; });
        step("$content$", [&] { return pageValue(result); });
        step("$longitude$", [&] { return longitude; });
        step("$latitude$", [&] { return latitude; });
        step("$appversion$", [] { return MorvaneQRAPP::appVersion(); });
        step("$phoneosversion$", [] { return MorvaneQRAPP::systemVersion(); });
        step("$zqsechost$", [] { return secureHostBase(); });
        // "$imsi$" and "$imei$" both take the same guid.
        step("$imsi$", [] { return MorvaneQRAPP::guid(); });
        step("$imei$", [] { return MorvaneQRAPP::guid(); });
        step("$phonetype$", [] { return MorvaneQRAPP::platform(); });
        step("$resolution$", [] { return MorvaneQRAPP::resolution(); });
        step("$aliasname$", [] { return text::encodeURL(Users::shared().userNickName()); });
        step("$phoneNumber$", [] { return Users::shared().userAccount(); });
        step("$network$", [] { return std::to_string(Reachability::currentReachabilityStatus()); });
        step("$login_imei$", [] { return Users::shared().lastUserIMEI; });
        step("$mobile_number$", [] { return Users::shared().lastAccount; });
    }
    // Of the fixed placeholders, the summary fills only "$result$".
    summary = replaceAll(summary, "$result$", result);
    // Every placeholder of the chosen rule's replacements that is still present is removed from
    // both texts, so a summary "Name: $n$" with no capture becomes "Name: ".
    for (const auto& r : allInsteadRegex) {
        if (r._regexReplaceName.empty())
            continue;
        summary = replaceAll(summary, r._regexReplaceName, "");
        if (htmlContent)
            htmlContent = replaceAll(*htmlContent, r._regexReplaceName, "");
    }
}

} // namespace morvane
