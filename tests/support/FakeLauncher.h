#pragma once
#include "platform/Launcher.h"

#include <set>
#include <string>
#include <vector>

namespace morvane::test {

// Records every URL opened outside; answers can-open from a set of schemes/URL prefixes.
class FakeLauncher : public Launcher {
public:
    std::vector<std::string> opened;
    std::set<std::string> openable; // URL prefixes that can be opened ("someapp:", "tel:")
    bool openSucceeds = true;

    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return openSucceeds;
    }
    bool canOpenURL(const std::string& url) override {
        for (const auto& prefix : openable)
            if (url.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
};

} // namespace morvane::test
