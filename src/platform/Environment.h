#pragma once
#include "platform/Clock.h"
#include "platform/Facilities.h"
#include "platform/Http.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/RunLoop.h"
#include "platform/Settings.h"
#include "platform/ThreadPool.h"
#include "platform/Ui.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace morvane {

// What one running client has: its paths, preferences, settings, main run loop and
// background pool, and its process-wide single objects (the shared database
// connection, the account state, the handler registry...). Those are created on first
// use through service<T>() and destroyed with the environment, in reverse order, so a
// test that installs a fresh environment starts from a clean client.
class Environment {
public:
    Environment(Paths paths, std::shared_ptr<Clock> clock);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    static Environment& current();
    static bool hasCurrent();
    // Installs `env` as the current environment (the previous one is destroyed).
    static void install(std::unique_ptr<Environment> env);
    static void uninstall();

    const Paths& paths() const { return paths_; }
    // The preferences and settings files are read on first use: a command that needs
    // neither does not pay for parsing them.
    Preferences& preferences() { return loadedPreferences(); }
    const Settings& settings() const;
    RunLoop& loop() { return *loop_; }
    ThreadPool& pool() { return *pool_; }
    const Clock& clock() const { return *clock_; }
    NotificationCenter& notifications() { return *notifications_; }

    // The facility table, filled at launch (every entry set); front ends and tests may
    // replace entries later. The accessors below read it.
    Facilities& facilities() { return facilities_; }
    Ui& ui();
    Http& http();
    Camera& camera();
    Feedback& feedback();
    Audio& audio();
    MediaPlayer& mediaPlayer();
    PicturePicker& picturePicker();
    Launcher& launcher();
    Composer& composer();
    AddressBook& addressBook();
    Pasteboard& pasteboard();
    Notifier& notifier();
    WeChat& weChat();
    SinaWeibo& sinaWeibo();
    Alipay& alipay();
    // A new web view of the front end's kind.
    std::shared_ptr<WebView> makeWebView();

    template <class T> T& service() {
        std::lock_guard lock(servicesMutex_);
        for (auto& [type, ptr] : services_)
            if (type == std::type_index(typeid(T)))
                return *static_cast<T*>(ptr.get());
        auto ptr = std::make_shared<T>();
        services_.emplace_back(std::type_index(typeid(T)), ptr);
        return *ptr;
    }

private:
    void shutdown();
    Preferences& loadedPreferences() const;
    Paths paths_;
    std::shared_ptr<Clock> clock_;
    mutable std::once_flag prefsOnce_, settingsOnce_;
    mutable std::unique_ptr<Preferences> prefs_;
    mutable std::unique_ptr<Settings> settings_;
    std::unique_ptr<RunLoop> loop_;
    std::unique_ptr<ThreadPool> pool_;
    std::unique_ptr<NotificationCenter> notifications_;
    Facilities facilities_;
    std::recursive_mutex servicesMutex_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
};

// Shorthand for Environment::current().
inline Environment& env() {
    return Environment::current();
}

} // namespace morvane
