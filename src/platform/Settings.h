#pragma once
#include "platform/Preferences.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

// The implementer's configuration: service host, secure page host, upload and partner
// servers, search and map hosts, outside-service keys. The defaults come from the
// resource file "settings.plist"; a preferences entry "settings.<key>" overrides one,
// and an environment variable (MORVANEQR_<KEY IN UPPER SNAKE CASE>, and MORVANEQR_SERVICE
// for the service host) overrides both.
class Settings {
public:
    Settings(const std::filesystem::path& file, const Preferences* prefs);

    std::string get(const std::string& key) const;
    // "http://" + serviceHost, without a trailing slash.
    std::string serviceBase() const;
    // Why the service host in effect is not an address the client can send requests to
    // (it must be host[:port], optionally after "http://" or "https://"); the message names
    // where the value came from (MORVANEQR_SERVICE, the preferences or settings.plist).
    // "" when it is usable.
    std::string serviceHostProblem() const;
    // Whether `address` is such a host[:port] address.
    static bool isServiceAddress(const std::string& address);

    struct Entry {
        std::string key;
        std::string value;  // masked when secret
        std::string source; // "settings.plist", "preferences" or the environment variable
        bool secret = false;
    };
    // Every known key with its effective value; secrets are masked.
    std::vector<Entry> effective() const;

    static std::string envName(const std::string& key);
    static bool isSecret(const std::string& key);
    static std::string mask(const std::string& value);

private:
    std::pair<std::string, std::string> lookup(const std::string& key) const;
    nlohmann::json file_ = nlohmann::json::object();
    const Preferences* prefs_;
};

} // namespace morvane
