#include "platform/Environment.h"

#include "platform/linux/LinuxHttp.h"

#include <cstdio>
#include <cstdlib>

namespace morvane {

namespace {
std::unique_ptr<Environment>& slot() {
    static std::unique_ptr<Environment> current;
    return current;
}
} // namespace

Environment::Environment(Paths paths, std::shared_ptr<Clock> clock)
    : paths_(std::move(paths)), clock_(std::move(clock)) {
    paths_.ensure();
    loop_ = std::make_unique<RunLoop>(clock_);
    pool_ = std::make_unique<ThreadPool>(*loop_, 2);
    notifications_ = std::make_unique<NotificationCenter>(*loop_);
}

Preferences& Environment::loadedPreferences() const {
    std::call_once(prefsOnce_, [this] { prefs_ = std::make_unique<Preferences>(paths_.preferencesFile()); });
    return *prefs_;
}

const Settings& Environment::settings() const {
    std::call_once(settingsOnce_, [this] {
        settings_ = std::make_unique<Settings>(paths_.resource("settings.plist"), &loadedPreferences());
    });
    return *settings_;
}

Http& Environment::http() {
    std::lock_guard lock(servicesMutex_);
    if (!http_)
        http_ = std::make_shared<LinuxHttp>(*loop_);
    return *http_;
}

Environment::~Environment() {
    shutdown();
    pool_.reset();
}

void Environment::shutdown() {
    if (pool_)
        pool_->waitIdle();
    // Single objects go first, newest first, while the loop, the pool and this
    // environment (as the current one) still exist.
    while (!services_.empty())
        services_.pop_back();
    http_.reset();
}

Environment& Environment::current() {
    if (!slot()) {
        std::fprintf(stderr, "internal error: no client environment installed\n");
        std::abort();
    }
    return *slot();
}

bool Environment::hasCurrent() {
    return slot() != nullptr;
}

void Environment::install(std::unique_ptr<Environment> env) {
    if (slot())
        slot()->shutdown();
    slot() = std::move(env);
}

void Environment::uninstall() {
    install(nullptr);
}

} // namespace morvane
