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
    while (i < s.size() && s[i] == ';')
        ++i;
    return s.substr(i);
}

std::string secureHostBase() {
    std::string host = env().settings().get("secureHost");
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

} // namespace

ScanResult::ScanResult(const std::string& decoded, const std::string& codeType) : result(decoded), code_type(codeType) {
    // The list is taken once: a reload replaces the lists, never the one walked here.
    RuleLists::List rules;
    if (codeType == "qrcode")
        rules = RuleLists::shared().QrCode_Array();
    else if (codeType == "onedcode")
        rules = RuleLists::shared().OneDCode_Array();
    const RegularContent* chosen = nullptr;
    if (rules) {
        for (const auto& rule : *rules) {
            if (Regex::search(rule._regex, decoded)) {
                chosen = &rule;
                break;
            }
        }
    }
    if (!chosen) {
        notFoundType = true;
        summary = decoded;
        regex.clear();
        hasChildRegex = false;
        return;
    }
    notFoundType = false;
    regex = chosen->_regex;
    htmlContent = chosen->_htmlContent;
    summary = chosen->_summary;
    regexTypeId = chosen->_idStr;
    type_en = chosen->_type_en;
    type_ch = chosen->_type_ch;
    hasChildRegex = chosen->_ifHasChildRegex == 1;
    if (hasChildRegex)
        childRegex = ChildRegex::findChildRegexByPIDStr(chosen->_idStr);
    if (codeType == "qrcode" && type_en == "KMSType") {
        KMSType kms(decoded);
        if (kms.type_en) {
            type_en = kms.type_en;
            type_ch = kms.type_ch;
        } else {
            type_en = "http";
        }
    }
    allInsteadRegex = InsteadRegular::findInsteadsFrom(CacheExtension::main(), chosen->_idStr, hasChildRegex);
}

ScanResult ScanResult::interpret(const std::string& decoded, const std::string& codeType) {
    ScanResult r(decoded, codeType);
    r.ReplaceHTMLString();
    return r;
}

void ScanResult::ReplaceHTMLString() {
    if (notFoundType) {
        // No rule, so no page of its own: the raw text on the fallback page.
        if (!htmlContent)
            htmlContent = kFallbackPage;
        htmlContent = replaceAll(*htmlContent, "$text$", pageValue(result));
    } else if (hasChildRegex) {
        for (const auto& child : childRegex)
            DoFindAndReplaceWithRegexStr(child._regexContent, child._idStr);
    } else {
        DoFindAndReplaceWithRegexStr(regex, regexTypeId);
    }
    CleanAndDoSomeReplace();
}

void ScanResult::DoFindAndReplaceWithRegexStr(const std::string& pattern, const std::string& ownerId) {
    const auto matches = Regex::allMatches(pattern, result);
    if (matches.empty())
        return;
    const auto replacements = InsteadRegular::findRegexReplaceNameByPIDStr(ownerId);
    for (const auto& match : matches) {
        for (const auto& r : replacements) {
            // A group the pattern does not have fills nothing; the clean-up removes it.
            if (r._regexGroupID < 0 || size_t(r._regexGroupID) >= match.groups.size())
                continue;
            if (r._regexReplaceName.empty())
                continue;
            const std::string v = cleanCapture(match.groups[size_t(r._regexGroupID)]);
            if (v.empty() || v == ":")
                continue;
            summary = replaceAll(summary, r._regexReplaceName, v);
            if (htmlContent)
                htmlContent = replaceAll(*htmlContent, r._regexReplaceName, pageValue(v));
        }
    }
}

void ScanResult::CleanAndDoSomeReplace() {
    if (htmlContent) {
        Users& user = Users::shared();
        const std::string id = MorvaneQRAPP::guid();
        std::string& h = *htmlContent;
        h = replaceAll(h, "$result$", result);
        h = replaceAll(h, "$content$", pageValue(result));
        h = replaceAll(h, "$longitude$", longitude);
        h = replaceAll(h, "$latitude$", latitude);
        h = replaceAll(h, "$appversion$", MorvaneQRAPP::appVersion());
        h = replaceAll(h, "$phoneosversion$", MorvaneQRAPP::systemVersion());
        h = replaceAll(h, "$zqsechost$", secureHostBase());
        h = replaceAll(h, "$imsi$", id);
        h = replaceAll(h, "$imei$", id);
        h = replaceAll(h, "$phonetype$", MorvaneQRAPP::platform());
        h = replaceAll(h, "$resolution$", MorvaneQRAPP::resolution());
        h = replaceAll(h, "$aliasname$", text::encodeURL(user.userNickName()));
        h = replaceAll(h, "$phoneNumber$", user.userAccount());
        h = replaceAll(h, "$network$", std::to_string(Reachability::currentReachabilityStatus()));
        h = replaceAll(h, "$login_imei$", user.lastUserIMEI);
        h = replaceAll(h, "$mobile_number$", user.lastAccount);
    }
    summary = replaceAll(summary, "$result$", result);
    for (const auto& r : allInsteadRegex) {
        if (r._regexReplaceName.empty())
            continue;
        summary = replaceAll(summary, r._regexReplaceName, "");
        if (htmlContent)
            htmlContent = replaceAll(*htmlContent, r._regexReplaceName, "");
    }
}

} // namespace morvane
