#pragma once
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace morvane::test {

// What a Content-Security-Policy of the shell lets a page do that it must not: a list of
// faults, empty when the policy is sound. Every policy allows nothing by default and
// no other origin (only 'self' and local data:, blob: and mediastream: sources). The
// shell's own page runs no inline or evaluated script and cannot be framed; a result
// page's frame is sandboxed with scripts alone (no same origin, no top navigation, no
// popups or forms), so its scripts cannot reach the shell.
inline std::vector<std::string> policyFaults(const std::string& header, bool frame) {
    std::map<std::string, std::vector<std::string>> directives;
    std::istringstream parts(header);
    std::string part;
    while (std::getline(parts, part, ';')) {
        std::istringstream words(part);
        std::string name, word;
        if (!(words >> name))
            continue;
        auto& values = directives[name];
        while (words >> word)
            values.push_back(word);
    }
    std::vector<std::string> faults;
    auto has = [&](const std::string& d, const std::string& v) {
        auto it = directives.find(d);
        return it != directives.end() && std::find(it->second.begin(), it->second.end(), v) != it->second.end();
    };
    if (directives["default-src"] != std::vector<std::string>{"'none'"})
        faults.push_back("default-src is not 'none'");
    const std::set<std::string> local{"'self'", "'none'", "'unsafe-inline'", "'unsafe-eval'",
                                      "data:",  "blob:",  "mediastream:"};
    for (const auto& [name, values] : directives)
        if (name != "sandbox")
            for (const auto& v : values)
                if (!local.count(v))
                    faults.push_back(name + " allows another origin: " + v);
    if (!frame) {
        for (const char* unsafe : {"'unsafe-inline'", "'unsafe-eval'"})
            if (has("script-src", unsafe))
                faults.push_back(std::string("the shell's page allows script ") + unsafe);
        if (directives["frame-ancestors"] != std::vector<std::string>{"'none'"})
            faults.push_back("the shell's page can be framed");
    } else {
        if (!directives.count("sandbox"))
            faults.push_back("the frame is not sandboxed");
        else if (directives["sandbox"] != std::vector<std::string>{"allow-scripts"})
            faults.push_back("the frame's sandbox allows more than scripts");
        if (directives.count("connect-src"))
            faults.push_back("the frame may connect somewhere");
    }
    for (const char* none : {"base-uri", "form-action"})
        if (directives[none] != std::vector<std::string>{"'none'"})
            faults.push_back(std::string(none) + " is not 'none'");
    return faults;
}

} // namespace morvane::test
