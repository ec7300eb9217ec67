/*
 * Resolves configuration keys through three layers. A non-empty environment variable wins, then
 * the preferences entry "settings.<key>", then the key in a property-list file. Each value comes
 * back with the name of its source. The derived helpers validate and normalise the service host,
 * and they describe where a bad value came from. effective lists every key of the file with the
 * value in force, masking secret values.
 */
#include "platform/Settings.h"

#include "platform/PropertyList.h"
#include "platform/Regex.h"

#include <cctype>
#include <cstdlib>

namespace morvane {

Settings::Settings(const std::filesystem::path& file, const Preferences* prefs) : prefs_(prefs) {
    // A missing or unreadable file, or one whose root is not a dictionary, leaves file_ as an
    // empty object, so only the environment and preferences can supply values.
    if (auto v = readPropertyList(file); v && v->is_object())
        file_ = std::move(*v);
}

std::string Settings::envName(const std::string& key) {
    if (key == "serviceHost")
        return "MORVANEQR_SERVICE";
    std::string out = "MORVANEQR_";
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        // An underscore goes before each capital except the first letter. For example,
        // "uploadServer" becomes "MORVANEQR_UPLOAD_SERVER".
        if (std::isupper(static_cast<unsigned char>(c)) && i > 0)
            out += '_';
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool Settings::isSecret(const std::string& key) {
    std::string k;
    for (char c : key)
        k += char(std::tolower(static_cast<unsigned char>(c)));
    // The match is a case-insensitive substring test, so "mapKey" and "apiToken" both count as
    // secret.
    for (const char* word : {"secret", "key", "password", "token", "private"})
        if (k.find(word) != std::string::npos)
            return true;
    return false;
}

std::string Settings::mask(const std::string& value) {
    if (value.empty())
        return "";
    // Values of up to four bytes reveal nothing. Longer ones keep their first two bytes: "abcdef"
    // becomes "ab****".
    return value.size() <= 4 ? std::string("****") : value.substr(0, 2) + "****";
}

static std::string asText(const nlohmann::json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return "";
    // A number or boolean becomes its JSON text, so 8418 yields "8418" and true yields "true".
    return v.dump();
}

std::pair<std::string, std::string> Settings::lookup(const std::string& key) const {
    const std::string env = envName(key);
    // An environment variable that is set but empty is ignored and the lookup falls through.
    if (const char* v = std::getenv(env.c_str()); v && *v)
        return {v, env};
    if (prefs_) {
        if (auto p = prefs_->get("settings." + key))
            return {asText(*p), "preferences"};
    }
    if (auto it = file_.find(key); it != file_.end())
        return {asText(*it), "settings.plist"};
    return {"", "unset"};
}

std::string Settings::get(const std::string& key) const {
    return lookup(key).first;
}

std::string Settings::serviceBase() const {
    std::string host = get("serviceHost");
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0)
        return host;
    return "http://" + host;
}

bool Settings::isServiceAddress(const std::string& address) {
    // The whole text must match, case-sensitively. Bracketed addresses such as "[::1]:8418" are
    // accepted.
    return Regex::fullMatch("(https?://)?([A-Za-z0-9.\\-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?/?", address, false);
}

std::string Settings::serviceHostProblem() const {
    auto [value, source] = lookup("serviceHost");
    if (isServiceAddress(value))
        return "";
    const std::string where = source == "preferences" ? "the preferences entry settings.serviceHost"
                              : source == "unset"     ? "the setting serviceHost"
                                                      : source;
    return where + " is not a service address (host[:port], e.g. 127.0.0.1:8418): \"" + value + "\"";
}

std::vector<Settings::Entry> Settings::effective() const {
    std::vector<Entry> out;
    // Only keys present in the file are listed. A key set only in the environment or preferences
    // does not appear.
    for (auto it = file_.begin(); it != file_.end(); ++it) {
        auto [value, source] = lookup(it.key());
        bool secret = isSecret(it.key());
        out.push_back({it.key(), secret ? mask(value) : value, source, secret});
    }
    return out;
}

} // namespace morvane
