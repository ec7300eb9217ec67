#pragma once
#include "platform/NetworkMonitor.h"
#include "platform/NotificationCenter.h"
#include "services/Statistics.h"
#include "shell/RootViewController.h"
#include "update/ResourceCopy.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// Starts the client in the launch order: the web user agent, the network monitor, the
// start-up report and the statistics counter file, the root controller, then the
// first-run install (which enters when done) or the entry at once. Steps that belong to
// other parts of the client are hooks, called in their place of the order when set.
class MorvaneQRAppDelegate : public ResourceCopyDelegate {
public:
    struct LaunchHooks {
        std::function<void()> registerWeChat;
        // By default shangjieIPAndPort on a background thread.
        std::function<void()> fetchPartnerParameters;
        std::function<void()> registerForRemoteNotifications;
        std::function<void()> handleLaunchNotification;
        // The network watcher: told the status at launch and at every change after.
        std::function<void(int status)> networkChanged;
    };

    MorvaneQRAppDelegate();
    ~MorvaneQRAppDelegate() override;

    LaunchHooks hooks;
    std::optional<std::string> _oldVer; // "appversion" as it was at launch
    std::shared_ptr<RootViewController> rootViewController;
    bool installed = false;     // the launch ran the first-run install
    double installProgress = 0; // 0..1 while the install runs
    std::unique_ptr<Statistics> startupReport;
    std::unique_ptr<NetworkMonitor> _hostReach; // the network monitor, from launch on

    // application:didFinishLaunchingWithOptions:
    void didFinishLaunching();
    // The page command handlers of the layers above the bridge (editable codes, codes,
    // share, the shop's two) join the registry; every front end calls it before a page loads.
    static void registerHandlerClasses();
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
};

} // namespace morvane
