#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane::service {

// The rule set the service hands out: DIR/ruleset.json with the rule-set "version", the
// three rule lists in the change-set form, "baseResList" (the resources, whose files lie
// below DIR at type/filename, with ".zip" added for archives) and the optional
// "updateInfo" answer of the client version check.
class RuleSet {
public:
    // Nothing when the file is missing or is not a JSON object.
    static std::optional<RuleSet> load(const std::filesystem::path& dir, std::string* error = nullptr);

    int version() const;
    nlohmann::json updateInfo() const;
    // The editable codes to hold from the start ("doviCodes": {identifier: dictionary}),
    // null when the rule set names none.
    nlohmann::json doviCodes() const;
    // The change set for a client that holds the rules and resources listed in its
    // request ("scantype" and "baseres": [{"id", "ver"}]): exactly the rules and
    // resources it lacks or holds in an older version, with the child patterns and
    // replacements of those rules.
    nlohmann::json changeSetFor(const nlohmann::json& request, const std::string& resBaseUrl) const;

private:
    nlohmann::json data_;
};

} // namespace morvane::service
