// What the fuzz targets' few library sources refer to beyond themselves: the parsers under
// test never reach these, except the dispatcher, which finds no handler registered and
// opens nothing.
#include "bridge/HandleAct.h"
#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/Preferences.h"
#include "scanresult/RuleLists.h"

#include <cstdlib>

namespace morvane {

namespace {
struct NoLauncher : Launcher {
    bool openURL(const std::string&) override { return false; }
    bool canOpenURL(const std::string&) override { return false; }
};
} // namespace

Launcher& Environment::launcher() {
    static NoLauncher launcher;
    return launcher;
}

std::map<std::string, std::shared_ptr<HandleAct>> HandleAct::webViewActions() {
    return {};
}

void HandleAct::performActionWithController(HostController*, bool) {
    std::abort();
}

RuleLists& RuleLists::shared() {
    std::abort();
}

RuleLists::Compiled RuleLists::compiledForCodeType(const std::string&) {
    std::abort();
}

// The dispatcher asks the environment for its launcher and for nothing else, and the
// launcher() above reads nothing of it: no environment is built for the fuzz targets.
Environment& Environment::current() {
    alignas(Environment) static unsigned char none[sizeof(Environment)];
    return *reinterpret_cast<Environment*>(none);
}

Preferences& Environment::loadedPreferences() const {
    std::abort();
}

std::optional<nlohmann::json> Preferences::get(const std::string&) const {
    std::abort();
}

} // namespace morvane
