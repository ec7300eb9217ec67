#include "shell/MorvaneQRAppDelegate.h"

#include "ScanComponent/HandleScan.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/UserAgent.h"
#include "create/HandleDovi.h"
#include "create/HandleQrcode.h"
#include "create/MyCardViewController.h"
#include "platform/Environment.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "services/BIPlistManager.h"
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
    HandleScan::registerClass();
    MorvaneShop::addMoreAndAction();
    // "生成" on a scanned card's page makes it the personal card.
    ScanResultViewController::setCardOpener(
        [](ScanResultViewController& page) { MyCardViewController::openForScannedText(page.scanResult); });
}

int MorvaneQRAppDelegate::currentNetworkStatus() {
    return Reachability::currentReachabilityStatus();
}

void MorvaneQRAppDelegate::didFinishLaunching() {
    // The agent every web view of the client sends: the platform's own and the client's.
    UserAgent::registerUserAgent();
    call(hooks.registerWeChat);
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
