/*
 * Loads ruleset.json from a folder as a JSON object and answers questions from it: the version,
 * the update info, the dovi codes, and a client's change set. changeSetFor compares the versions a
 * client reports holding with those in the file. It returns the rules the client lacks, their
 * children and replacements, and the resources the client lacks.
 */
#include "RuleSet.h"

#include "platform/FileUtil.h"

#include <cstdlib>
#include <map>
#include <set>

namespace morvane::service {

namespace {
using json = nlohmann::json;

// Reads a version leniently: numbers as they are, strings through strtoll ("12abc" gives 12, "abc"
// gives 0), booleans as 1 or 0, and anything else as 0.
int64_t number(const json& v) {
    if (v.is_number())
        return v.get<int64_t>();
    if (v.is_string())
        return std::strtoll(v.get<std::string>().c_str(), nullptr, 10);
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return 0;
}

// A missing or null key gives "". A non-string is dumped, so an id of 5 becomes "5" and matches
// the string "5".
std::string text(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The client's {"id": version} from a request list.
std::map<std::string, int64_t> held(const json& request, const char* key) {
    std::map<std::string, int64_t> out;
    auto it = request.find(key);
    if (it == request.end() || !it->is_array())
        return out;
    // Items without an id are skipped and a missing ver counts as 0; a later duplicate id
    // overwrites an earlier one.
    for (const auto& item : *it)
        if (item.is_object() && item.contains("id"))
            out[text(item, "id")] = item.contains("ver") ? number(item["ver"]) : 0;
    return out;
}

// The static empty array lets callers loop over a missing or non-array key without copying.
const json& list(const json& root, const char* key) {
    static const json empty = json::array();
    auto it = root.find(key);
    return it != root.end() && it->is_array() ? *it : empty;
}

// An item is lacking when the client does not report it or holds a lower version. With have
// {"a":3}, a at version 3 is held and a at version 4 is lacking.
bool lacks(const std::map<std::string, int64_t>& have, const std::string& id, int64_t version) {
    auto it = have.find(id);
    return it == have.end() || it->second < version;
}
} // namespace

std::optional<RuleSet> RuleSet::load(const std::filesystem::path& dir, std::string* error) {
    auto bytes = readFile(dir / "ruleset.json");
    if (!bytes) {
        if (error)
            *error = "no ruleset.json in " + dir.string();
        return std::nullopt;
    }
    // The non-throwing parse turns malformed JSON into a discarded value.
    json data = json::parse(*bytes, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        if (error)
            *error = "ruleset.json is not a JSON object";
        return std::nullopt;
    }
    RuleSet set;
    set.data_ = std::move(data);
    return set;
}

int RuleSet::version() const {
    // A missing version gives 0.
    return data_.contains("version") ? int(number(data_["version"])) : 0;
}

json RuleSet::doviCodes() const {
    auto it = data_.find("doviCodes");
    // Returns null when the key is absent; otherwise the value is returned whatever its type.
    return it == data_.end() ? json() : *it;
}

json RuleSet::updateInfo() const {
    auto it = data_.find("updateInfo");
    if (it != data_.end() && it->is_object())
        return *it;
    // Falls back to {"result": false} when the key is absent or not an object.
    return {{"result", false}};
}

json RuleSet::changeSetFor(const json& request, const std::string& resBaseUrl) const {
    const auto rulesHeld = held(request, "scantype");
    const auto resHeld = held(request, "baseres");

    json rules = json::array(), children = json::array(), replacements = json::array(), resources = json::array();
    // Holds the ids of the rules and children being sent; children and replacements are chosen by
    // whether their regexPid is among them.
    std::set<std::string> owners;
    for (const auto& r : list(data_, "regularContentList")) {
        const std::string id = text(r, "idStr");
        if (lacks(rulesHeld, id, r.contains("version") ? number(r["version"]) : 0)) {
            rules.push_back(r);
            owners.insert(id);
        }
    }
    // Owners grow during this single pass, so a child's own child is picked only if it comes later
    // in the list than its parent.
    for (const auto& c : list(data_, "childRegexList"))
        if (owners.count(text(c, "regexPid"))) {
            children.push_back(c);
            owners.insert(text(c, "idStr"));
        }
    // A replacement goes out only with the rule or child it belongs to.
    for (const auto& i : list(data_, "insteadRegularList"))
        if (owners.count(text(i, "regexPid")))
            replacements.push_back(i);
    // Resources are chosen on their own versions, independent of the rules.
    for (const auto& r : list(data_, "baseResList"))
        if (lacks(resHeld, text(r, "id"), r.contains("version") ? number(r["version"]) : 0))
            resources.push_back(r);

    return {{"regularContentList", rules},
            {"childRegexList", children},
            {"insteadRegularList", replacements},
            {"res", {{"resBaseUrl", resBaseUrl}, {"baseResList", resources}}}};
}

} // namespace morvane::service
