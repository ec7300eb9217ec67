/*
 * Reads the update service's change-set JSON into a ChangeSet field by field, using helpers that
 * turn each member into text, an integer or a boolean. A member of an unusable kind throws a
 * private Refused carrying a message. parse catches that at the top and returns nothing, so a set
 * is either read whole or not at all. Rules, child patterns and replacements are lists at the
 * root. Resources sit under "res", and each one gets the set's resBaseUrl so that
 * ChangeSetResource::address can build its download location.
 */
#include "update/ChangeSet.h"

#include "platform/JsonText.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace morvane {

namespace {
using json = nlohmann::json;

// Thrown by the helpers to abandon the whole parse; why becomes the error text that parse reports.
struct Refused {
    std::string why;
};

// A text member: strings as they are, numbers as their decimal text, null or absent as "".
std::string textOf(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return "";
    // Objects, arrays and booleans are refused rather than turned into text.
    if (!it->is_string() && !it->is_number())
        throw Refused{std::string("\"") + key + "\" is not text"};
    return jsonText(*it);
}

// A required identifier: non-empty text.
std::string idOf(const json& obj, const char* key) {
    // An entry whose id is absent, null or "" refuses the whole set, not just that entry.
    std::string id = textOf(obj, key);
    if (id.empty())
        throw Refused{std::string("an entry has no \"") + key + "\""};
    return id;
}

// An integer member through a numeric conversion: numbers, booleans and numeric strings
// (leading digits, as the service's text numbers are read); absent or null is `fallback`.
int intOf(const json& obj, const char* key, int fallback = 0) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return fallback;
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_number()) {
        // Values are clamped to the int range before truncation: 3e10 gives 2147483647 and 7.9
        // gives 7.
        const double d = it->get<double>();
        return d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? -2147483647 - 1 : int(d);
    }
    if (it->is_string())
        return int(std::strtol(it->get<std::string>().c_str(), nullptr, 10));
    throw Refused{std::string("\"") + key + "\" is not a number"};
}

bool boolOf(const json& obj, const char* key) {
    auto it = obj.find(key);
    // Only these three strings count as true. Any other string goes through intOf, so "1" is true
    // and "false" or "no" read as 0, which is false.
    if (it != obj.end() && it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        if (s == "true" || s == "YES" || s == "yes")
            return true;
    }
    return intOf(obj, key) != 0;
}

// The array member `key` of objects; an absent or null member is an empty list.
const json& listOf(const json& root, const char* key) {
    // A shared empty array lets a missing list be returned by reference like a present one.
    static const json empty = json::array();
    auto it = root.find(key);
    if (it == root.end() || it->is_null())
        return empty;
    if (!it->is_array())
        throw Refused{std::string("\"") + key + "\" is not a list"};
    // Every entry is checked before any is read, so a single non-object refuses the list.
    for (const auto& item : *it)
        if (!item.is_object())
            throw Refused{std::string("\"") + key + "\" holds an entry that is not an object"};
    return *it;
}
} // namespace

std::string ChangeSetResource::address() const {
    return record.baseUrl + record.type + "/" + record.fileName + (iszip ? ".zip" : "");
}

std::optional<ChangeSet> ChangeSet::parse(const std::string& text, std::string* error) {
    // Parses without exceptions; bad JSON yields a discarded value that is caught just below.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error)
            *error = "not a JSON object";
        return std::nullopt;
    }
    try {
        ChangeSet set;
        for (const auto& o : listOf(root, "regularContentList")) {
            RegularContent r;
            r._idStr = idOf(o, "idStr");
            r._regex = textOf(o, "regex");
            r._ifHasChildRegex = intOf(o, "ifHasChildRegex");
            r._htmlContent = textOf(o, "htmlContent");
            r._ifHasChildHtml = intOf(o, "ifHasChildHtml");
            r._type_en = textOf(o, "type_en");
            r._type_ch = textOf(o, "type_ch");
            r._version = intOf(o, "version");
            r._summary = textOf(o, "summary");
            r._order = intOf(o, "order");
            r._codetype = textOf(o, "codetype");
            r._htmlURL = textOf(o, "htmlURL");
            r._sortNumber = textOf(o, "sortNumber");
            r._sharetext = textOf(o, "shareText");
            set.regularContentList.push_back(std::move(r));
        }
        for (const auto& o : listOf(root, "childRegexList")) {
            ChildRegex c;
            c._idStr = idOf(o, "idStr");
            c._regexPid = textOf(o, "regexPid");
            c._regexContent = textOf(o, "regexContent");
            set.childRegexList.push_back(std::move(c));
        }
        for (const auto& o : listOf(root, "insteadRegularList")) {
            InsteadRegular i;
            i._idStr = idOf(o, "idStr");
            i._regexGroupID = intOf(o, "regexGroupID");
            i._regexPid = textOf(o, "regexPid");
            i._regexReplaceName = textOf(o, "regexReplaceName");
            set.insteadRegularList.push_back(std::move(i));
        }
        // A null "res" counts as absent: hasRes stays false and no resources are read.
        auto res = root.find("res");
        if (res != root.end() && !res->is_null()) {
            if (!res->is_object())
                throw Refused{"\"res\" is not an object"};
            // Any member makes hasRes true, even when baseResList is missing or empty.
            set.hasRes = !res->empty();
            set.resBaseUrl = textOf(*res, "resBaseUrl");
            for (const auto& o : listOf(*res, "baseResList")) {
                ChangeSetResource item;
                item.record.mid = idOf(o, "id");
                item.record.pid = textOf(o, "pid");
                item.record.type = textOf(o, "type");
                item.record.fileName = textOf(o, "filename");
                item.record.version = intOf(o, "version");
                // Each record carries the set-wide base URL, since the entries themselves have
                // none.
                item.record.baseUrl = set.resBaseUrl;
                item.iszip = boolOf(o, "iszip");
                set.baseResList.push_back(std::move(item));
            }
        }
        return set;
    } catch (const Refused& r) {
        if (error)
            *error = r.why;
        return std::nullopt;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

} // namespace morvane
