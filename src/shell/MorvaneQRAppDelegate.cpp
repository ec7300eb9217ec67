#include "shell/MorvaneQRAppDelegate.h"

#include "account/Sync.h"
#include "account/SyncChains.h"
#include "account/Users.h"
#include "bridge/CommonWebViewController.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/UserAgent.h"
#include "create/HandleDovi.h"
#include "create/HandleQrcode.h"
#include "create/MyCardViewController.h"
#include "platform/Environment.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "services/BIPlistManager.h"
#include "services/MyMessageViewController.h"
#include "share/HandleShare.h"
#include "shop/MorvaneShop.h"
#include "update/ResourceCache.h"

namespace morvane {

namespace {
void call(const std::function<void()>& hook) {
    if (hook)
        hook();
}
} // namespace

MorvaneQRAppDelegate::MorvaneQRAppDelegate() = default;
MorvaneQRAppDelegate::~MorvaneQRAppDelegate() {
    if (networkObserver_)
        env().notifications().removeObserver(networkObserver_);
}

void MorvaneQRAppDelegate::registerHandlerClasses() {
    HandleDovi::registerClass();
    HandleQrcode::registerClass();
    HandleShare::registerClass();
    MorvaneShop::addMoreAndAction();
    // "生成" on a scanned card's page makes it the personal card.
    ScanResultViewController::setCardOpener(
        [](ScanResultViewController& page) { MyCardViewController::openForScannedText(page.scanResult); });
    // The message exchange the account runs when new messages are due (on Wi-Fi, after a
    // login that reports some): one completion, whichever way it ends.
    Users::setMessageExchange([](std::function<void()> done) {
        auto sync = std::make_shared<Sync>();
        sync->errBack = done;
        sync->callBack = [done](const std::string&) { done(); };
        sync->syncMessage();
    });
    // A message opens in the in-app browser.
    MyMessageViewController::setPageOpener([](const std::string& address, const std::string& title) {
        auto page = std::make_shared<CommonWebViewController>(address);
        page->titleLabel = title;
        env().ui().present(page);
    });
}

int MorvaneQRAppDelegate::currentNetworkStatus() {
    return Reachability::currentReachabilityStatus();
}

void MorvaneQRAppDelegate::didFinishLaunching() {
    // The agent every web view of the client sends: the platform's own and the client's.
    UserAgent::registerUserAgent();
    call(hooks.registerWeChat);
    // The network watcher: Wi-Fi starts the message exchange and the two sync chains.
    if (!hooks.networkChanged)
        hooks.networkChanged = [](int status) {
            if (status == 2)
                SyncChains::shared().start();
        };
    if (!_hostReach) {
        networkObserver_ =
            env().notifications().addObserver(NetworkMonitor::kChangedNotification, [this](const nlohmann::json& info) {
                if (hooks.networkChanged)
                    hooks.networkChanged(info.value("status", 0));
            });
        _hostReach = std::make_unique<NetworkMonitor>(env().loop(), env().notifications(), currentNetworkStatus);
        _hostReach->startNotifier();
    }
    // The start-up report, sent with the position once one is known (or known to fail).
    startupReport = std::make_unique<Statistics>();
    startupReport->type = Statistics::ActiveUser;
    startupReport->setOpenLocation(true);
    BIPlistManager::copyItemToDocument();
    call(hooks.fetchPartnerParameters);
    Preferences& prefs = env().preferences();
    if (prefs.contains("appversion"))
        _oldVer = prefs.getString("appversion");
    call(hooks.registerForRemoteNotifications);
    if (!rootViewController)
        rootViewController = RootViewController::create();
    call(hooks.handleLaunchNotification);
    registerHandlerClasses();
    // A launch with the same client version and its caches in place enters at once; any
    // other (first run, upgrade, pages missing) installs first.
    if (!ResourceCache::isInstallNeeded()) {
        rootViewController->enter();
        return;
    }
    installed = true;
    install_ = ResourceCopy::install(this);
}

void MorvaneQRAppDelegate::changeProgress(double ratio) {
    installProgress = ratio;
}

void MorvaneQRAppDelegate::resourceCopyFinish() {
    installProgress = 1;
    if (rootViewController)
        rootViewController->enter();
}

} // namespace morvane
