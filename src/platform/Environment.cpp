/*
 * Builds one client environment and keeps the process's current one. The constructor makes the run
 * loop, then the pool and notification center that take it. Preferences and settings are parsed
 * once, on first use, from any thread. Facility accessors abort when an entry is empty. shutdown
 * waits for the pool, then drops the single objects newest first and clears the facilities.
 * install shuts the old environment down before replacing it.
 */
#include "platform/Environment.h"

#include "platform/AddressBook.h"
#include "platform/Alipay.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Composer.h"
#include "platform/Feedback.h"
#include "platform/Launcher.h"
#include "platform/MediaPlayer.h"
#include "platform/Notifier.h"
#include "platform/Pasteboard.h"
#include "platform/PicturePicker.h"
#include "platform/SinaWeibo.h"
#include "platform/WeChat.h"
#include "platform/WebView.h"

#include <cstdio>
#include <cstdlib>

namespace morvane {

namespace {
// A function-local static, so the slot exists before the first install.
std::unique_ptr<Environment>& slot() {
    static std::unique_ptr<Environment> current;
    return current;
}
} // namespace

Environment::Environment(Paths paths, std::shared_ptr<Clock> clock)
    : paths_(std::move(paths)), clock_(std::move(clock)) {
    paths_.ensure();
    loop_ = std::make_unique<RunLoop>(clock_);
    // The pool and notification center take the loop, so the loop must be made first.
    pool_ = std::make_unique<ThreadPool>(*loop_, 2);
    notifications_ = std::make_unique<NotificationCenter>(*loop_);
}

Preferences& Environment::loadedPreferences() const {
    // call_once lets the first caller parse the file while others wait. Const methods fill the
    // mutable members.
    std::call_once(prefsOnce_, [this] { prefs_ = std::make_unique<Preferences>(paths_.preferencesFile()); });
    return *prefs_;
}

const Settings& Environment::settings() const {
    std::call_once(settingsOnce_, [this] {
        // Settings are built with the preferences, so loading settings loads preferences too.
        settings_ = std::make_unique<Settings>(paths_.resource("settings.plist"), &loadedPreferences());
    });
    return *settings_;
}

namespace {
// An empty entry is a front end that skipped the launch: a programming error, said once.
template <class T> T& entry(const std::shared_ptr<T>& value, const char* name) {
    // Aborting here stops a missing facility at its first use instead of a null dereference later.
    if (!value) {
        std::fprintf(stderr, "internal error: the %s facility is not installed\n", name);
        std::abort();
    }
    return *value;
}
} // namespace

Ui& Environment::ui() {
    return entry(facilities_.ui, "ui");
}
Http& Environment::http() {
    return entry(facilities_.http, "http");
}
Camera& Environment::camera() {
    return entry(facilities_.camera, "camera");
}
Feedback& Environment::feedback() {
    return entry(facilities_.feedback, "feedback");
}
Audio& Environment::audio() {
    return entry(facilities_.audio, "audio");
}
MediaPlayer& Environment::mediaPlayer() {
    return entry(facilities_.mediaPlayer, "media player");
}
PicturePicker& Environment::picturePicker() {
    return entry(facilities_.picturePicker, "picture picker");
}
Launcher& Environment::launcher() {
    return entry(facilities_.launcher, "launcher");
}
Composer& Environment::composer() {
    return entry(facilities_.composer, "composer");
}
AddressBook& Environment::addressBook() {
    return entry(facilities_.addressBook, "address book");
}
Pasteboard& Environment::pasteboard() {
    return entry(facilities_.pasteboard, "pasteboard");
}
Notifier& Environment::notifier() {
    return entry(facilities_.notifier, "notifier");
}
WeChat& Environment::weChat() {
    return entry(facilities_.weChat, "WeChat");
}
SinaWeibo& Environment::sinaWeibo() {
    return entry(facilities_.sinaWeibo, "Sina Weibo");
}
Alipay& Environment::alipay() {
    return entry(facilities_.alipay, "Alipay");
}

// The web view entry is a factory, so it is checked as a function rather than a pointer.
std::shared_ptr<WebView> Environment::makeWebView() {
    if (!facilities_.webView) {
        std::fprintf(stderr, "internal error: the web view facility is not installed\n");
        std::abort();
    }
    return facilities_.webView();
}

Environment::~Environment() {
    shutdown();
    // The pool is destroyed before the remaining members. Member order would otherwise destroy the
    // notification center first.
    pool_.reset();
}

void Environment::shutdown() {
    // Background work finishes before the single objects it may use are destroyed.
    if (pool_)
        pool_->waitIdle();
    // Single objects go first, newest first, while the loop, the pool and this
    // environment (as the current one) still exist.
    while (!services_.empty())
        services_.pop_back();
    // Facilities are dropped after the single objects, which may still reach them while going.
    facilities_ = Facilities{};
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
    // The old environment shuts down while it is still current, so its single objects can still
    // call env(). The assignment then destroys it.
    if (slot())
        slot()->shutdown();
    slot() = std::move(env);
}

void Environment::uninstall() {
    // Leaves no environment, so current() aborts until another is installed.
    install(nullptr);
}

} // namespace morvane
