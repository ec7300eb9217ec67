#pragma once
#include "scanresult/ChildRegex.h"
#include "scanresult/CompiledRules.h"
#include "scanresult/InsteadRegular.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One decoded text interpreted: the kind, the result-page address (the chosen rule's
// page template with its placeholders filled) and the history summary.
//
// Rules, their child patterns and replacements come from the in-memory lists
// (RuleLists), compiled and read once per load of the cache in use. Placeholders left
// for the result page ("$wap$", "$time$", "$title$") stay in place.
class ScanResult {
public:
    // Chooses the rule and loads its lists; no substitution yet.
    ScanResult(const std::string& result, const std::string& codeType);

    // Every substitution on htmlContent and summary; called once, right after creation.
    void ReplaceHTMLString();
    // Capture-group substitution of one pattern with the replacements its owner holds.
    void DoFindAndReplaceWithRegexStr(const std::string& pattern, const std::string& ownerId);
    // The fixed placeholders and the clean-up of unfilled rule placeholders.
    void CleanAndDoSomeReplace();

    // Interprets and substitutes in one go.
    static ScanResult interpret(const std::string& result, const std::string& codeType);

    std::string result;
    std::string code_type;
    bool notFoundType = false;
    std::string regex;
    std::string regexTypeId;
    bool hasChildRegex = false;
    std::vector<ChildRegex> childRegex;
    std::optional<std::string> htmlContent;
    std::string summary;
    std::optional<std::string> type_en;
    std::optional<std::string> type_ch;
    std::string sharetext;
    std::string longitude = "0.0";
    std::string latitude = "0.0";
    std::vector<InsteadRegular> allInsteadRegex;

    // The page shown when no rule matched: the raw text through "$text$".
    static constexpr const char* kFallbackPage = "$wap$/text.html?text=$text$";

private:
    void fill(const std::vector<RegexMatch>& matches, const std::vector<InsteadRegular>& replacements);

    // The list the rule was chosen from and its position there (none when no rule matched).
    std::shared_ptr<const CompiledRules> rules_;
    size_t chosen_ = 0;
};

} // namespace morvane
