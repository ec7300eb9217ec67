#include "CliContext.h"

#include "platform/DiskFault.h"
#include "platform/Environment.h"
#include "scanresult/RuleLists.h"
#include "store/Database.h"
#include "update/ResourceCache.h"
#include "update/ResourceCopy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <unistd.h>

namespace morvane::cli {

std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

Registrar::Registrar(int order, std::string name, std::string description, CommandSetup setup) {
    auto& list = commands();
    Command command{order, std::move(name), std::move(description), std::move(setup)};
    list.insert(std::upper_bound(list.begin(), list.end(), order, [](int o, const Command& c) { return o < c.order; }),
                std::move(command));
}

void CliContext::readCommandLine(int argc, char** argv) {
    std::vector<std::string_view> words; // not options, --home's value left out
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-h" || word == "--help")
            helpAsked_ = true;
        else if (word == "--home")
            ++i;
        else if (!word.starts_with('-'))
            words.push_back(word);
    }
    const bool known = !words.empty() && std::any_of(commands().begin(), commands().end(),
                                                     [&](const Command& c) { return c.name == words[0]; });
    command = known ? std::string(words[0]) : std::string();
    subcommand_ = known && words.size() > 1 ? std::string(words[1]) : std::string();
}

void CliContext::openEnvironment() {
    if (Environment::hasCurrent())
        return;
    // Fault injection for tests: the process stops after this many database writes, as if
    // it had been killed there.
    if (const char* after = std::getenv("MORVANEQR_WRITE_FAULT_AFTER"); after && *after)
        Database::setWriteFaultAfter(std::atoi(after));
    // And a full disk: every file and database write fails from the start.
    if (const char* full = std::getenv("MORVANEQR_DISK_FULL"); full && std::string_view(full) == "1")
        DiskFault::setFull(true);
    Paths paths = Paths::resolve(home.empty() ? std::nullopt : std::optional<std::string>(home));
    Environment::install(std::make_unique<Environment>(paths, std::make_shared<SteadyClock>()));
}

namespace {
// Shows the install progress as the client's loading bar does: "已加载N%", hidden at 100%.
class InstallProgress : public ResourceCopyDelegate {
public:
    explicit InstallProgress(bool show) : show_(show) {}
    void changeProgress(double ratio) override {
        const int percent = int(ratio * 100);
        if (!show_ || percent == last_)
            return;
        last_ = percent;
        if (percent >= 100)
            std::printf("\r\033[K");
        else
            std::printf("\r已加载%d%%", percent);
        std::fflush(stdout);
    }
    void resourceCopyFinish() override {
        finished = true;
        changeProgress(1.0);
    }
    bool finished = false;

private:
    bool show_;
    int last_ = -1;
};
} // namespace

bool CliContext::runInstall() {
    openEnvironment();
    InstallProgress progress(!json && ::isatty(STDOUT_FILENO));
    auto job = ResourceCopy::install(&progress);
    env().loop().runUntil([&] { return progress.finished; }, 600000);
    if (progress.finished && !job->succeeded())
        installError = job->error();
    return progress.finished && job->succeeded();
}

void CliContext::enterClient() {
    openEnvironment();
    if (entered)
        return;
    entered = true;
    if (ResourceCache::isInstallNeeded() && !runInstall()) {
        fail("the first-run install did not finish" + (installError.empty() ? "" : ": " + installError));
        return;
    }
    RuleLists::shared().reload();
}

nlohmann::json optionalText(const std::optional<std::string>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}

void CliContext::printJson(const nlohmann::json& value) const {
    std::cout << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void CliContext::out(const std::string& line) const {
    std::cout << line << "\n";
}

void CliContext::fail(const std::string& message, int code) {
    std::cerr << "morvaneqr: " << message << "\n";
    exitCode = code;
}

} // namespace morvane::cli
