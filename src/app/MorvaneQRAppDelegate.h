#pragma once
#include "app/RootViewController.h"
#include "platform/NetworkMonitor.h"
#include "platform/NotificationCenter.h"
#include "services/Statistics.h"
#include "update/ResourceCopy.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The application: one per client environment (the launch makes it, see app/Launch.h).
// It registers what the client's layers need of each other, then starts the client in
// the launch order: the web user agent, the network monitor and its watcher, the start-up
// report and the statistics counter file, the partner parameters, push registration, the
// root controller, a launching push, then the first-run install (which enters when done)
// or the entry at once. Steps that belong to a front end are hooks, called in their place
// of the order; each has a default.
class MorvaneQRAppDelegate : public ResourceCopyDelegate {
public:
    struct LaunchHooks {
        // By default the WeChat facility registers the client's application id.
        std::function<void()> registerWeChat;
        // By default shangjieIPAndPort on a background thread.
        std::function<void()> fetchPartnerParameters;
        // Push registration: by default the installation's token goes to the service
        // (once: a token the service accepted is not sent again).
        std::function<void()> registerForRemoteNotifications;
        // The push the client was started by: by default kept as a message without an alert.
        std::function<void(const std::string& alert)> handleLaunchNotification;
        // Becoming active: by default a registration that awaits its account number asks
        // for it again (the account-number poll).
        std::function<void()> becomeActive;
        // Not a launch step: told the network status at launch and at every change after,
        // besides the watcher's own work (none by default).
        std::function<void(int status)> networkChanged;
    };

    MorvaneQRAppDelegate();
    ~MorvaneQRAppDelegate() override;

    LaunchHooks hooks;
    std::optional<std::string> _oldVer; // "appversion" as it was at launch
    std::shared_ptr<RootViewController> rootViewController;
    // The text of the push that started the client, when one did.
    std::optional<std::string> launchNotification;
    bool installed = false;     // the launch ran the first-run install
    double installProgress = 0; // 0..1 while the install runs
    std::unique_ptr<Statistics> startupReport;
    std::unique_ptr<NetworkMonitor> _hostReach; // the network monitor, from launch on

    // What the client's layers need of each other, once per environment: every page
    // command handler (the bridge's own and those of the editable codes, codes, share,
    // scan and the shop), the barcode kinds that sync records pulled items as, the message
    // exchange, the opener of a message page and of a scanned card, the stored login.
    void registerClient();
    bool clientRegistered() const { return registered_; }
    // application:didFinishLaunchingWithOptions: (after registerClient).
    void didFinishLaunching();
    bool launched() const { return launched_; }
    // The application became active (after the launch, and whenever a front end's window
    // comes back into view).
    void applicationDidBecomeActive();
    // An address another program hands the client; true when it was taken: a payment's
    // return ("morvaneshop") to the shop, a "tavo" address to a result page, WeChat's and
    // other schemes to their libraries, a "client" command to the root controller
    // ("kClientHandle"), which asks the user before it runs.
    bool handleOpenURL(const std::string& url);
    // What the launch has set up so far, for diagnostics and the launch test: "commands"
    // (the registered command keys, sorted), "codeKinds" (sync knows the barcode kinds),
    // "hooks" (each hook by name: set or not), "watcher" (the network monitor runs),
    // "registered" and "launched".
    nlohmann::json launchReport() const;

    // The partner parameters from the service ("host", "port", "uid") into the user
    // defaults "shangjieIP", "shangjiePort" and "shangjieUID" (a missing value removes its
    // key). A failed request or a reply that is no JSON object changes nothing. Blocks
    // (never beyond its time-out); returns whether the defaults were written.
    static bool shangjieIPAndPort();
    // The network monitor's status: 0 none, 1 mobile data, 2 Wi-Fi.
    static int currentNetworkStatus();
    // The network watcher: on Wi-Fi it fetches the new messages and starts the history
    // and favourites sync chains, unless a pair of them runs already.
    void reachabilityChanged(int status);
    // What a list screen does when it loads: the watcher hears the status again.
    static void postNetworkStatus();

    // ResourceCopyDelegate: the install's progress, and its end (which enters).
    void changeProgress(double ratio) override;
    void resourceCopyFinish() override;

private:
    std::shared_ptr<ResourceCopy> install_;
    NotificationCenter::Token networkObserver_ = 0;
    bool registered_ = false;
    bool launched_ = false;
};

} // namespace morvane
