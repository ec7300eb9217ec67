#include "app/MorvaneQRAppDelegate.h"

#include "ScanComponent/HandleScan.h"
#include "ScanComponent/ShangjieSDK.h"
#include "account/AccountNumber.h"
#include "account/Sync.h"
#include "account/SyncChains.h"
#include "account/Users.h"
#include "bridge/CommonWebViewController.h"
#include "bridge/HandleAct.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/Url.h"
#include "bridge/UserAgent.h"
#include "create/HandleDovi.h"
#include "create/HandleQrcode.h"
#include "create/MyCardViewController.h"
#include "platform/Environment.h"
#include "platform/Logger.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/SinaWeibo.h"
#include "platform/WeChat.h"
#include "scanresult/RuleLists.h"
#include "services/BIPlistManager.h"
#include "services/DeviceToken.h"
#include "services/MyMessageViewController.h"
#include "share/HandleShare.h"
#include "shop/MorvaneShop.h"
#include "shop/QrPayOrder.h"
#include "update/ResourceCache.h"

namespace morvane {

namespace {
void call(const std::function<void()>& hook) {
    if (hook)
        hook();
}
} // namespace

namespace {
constexpr int kPartnerParametersTimeoutMs = 10000;
}

MorvaneQRAppDelegate::MorvaneQRAppDelegate() {
    hooks.registerWeChat = [] { env().weChat().registerApp(WeChat::kAppId); };
    hooks.fetchPartnerParameters = [] { env().pool().submit([] { shangjieIPAndPort(); }); };
    hooks.registerForRemoteNotifications = [] { DeviceToken::shared().postToken(DeviceToken::installationToken()); };
    hooks.handleLaunchNotification = [](const std::string& alert) { DeviceToken::receiveMsg(false, alert); };
    hooks.becomeActive = [] {
        if (AccountNumber::pending())
            AccountNumber::getAccountNumber();
    };
}

bool MorvaneQRAppDelegate::shangjieIPAndPort() {
    HttpRequest request;
    request.url = env().settings().serviceBase() + "/loganal/coop/instreet/params.action";
    request.timeoutMs = kPartnerParametersTimeoutMs;
    request.maxBodyBytes = 64 * 1024;
    const HttpResponse reply = env().http().sendSync(request);
    if (!reply.ok())
        return false;
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (!body.is_object())
        return false;
    Preferences& prefs = env().preferences();
    nlohmann::json values = nlohmann::json::object();
    auto keep = [&](const char* field, const char* key, bool integer) {
        auto it = body.find(field);
        if (it == body.end() || it->is_null()) {
            prefs.remove(key);
        } else if (integer) {
            // "port" as an integer; a number in text counts, anything else is 0.
            int64_t port = 0;
            if (it->is_number_integer())
                port = it->get<int64_t>();
            else if (it->is_string() && !it->get<std::string>().empty() && it->get<std::string>().size() < 10 &&
                     it->get<std::string>().find_first_not_of("0123456789") == std::string::npos)
                port = std::stoll(it->get<std::string>());
            values[key] = port;
        } else {
            values[key] = it->is_string() ? it->get<std::string>() : it->dump();
        }
    };
    keep("host", ShangjieSDK::kHostKey, false);
    keep("port", ShangjieSDK::kPortKey, true);
    keep("uid", ShangjieSDK::kUidKey, false);
    return values.empty() || prefs.setMany(values);
}
MorvaneQRAppDelegate::~MorvaneQRAppDelegate() {
    if (networkObserver_)
        env().notifications().removeObserver(networkObserver_);
}

void MorvaneQRAppDelegate::registerClient() {
    if (registered_)
        return;
    registered_ = true;
    HandleDovi::registerClass();
    HandleQrcode::registerClass();
    HandleShare::registerClass();
    HandleScan::registerClass();
    MorvaneShop::addMoreAndAction();
    // "生成" on a scanned card's page makes it the personal card.
    ScanResultViewController::setCardOpener(
        [](ScanResultViewController& page) { MyCardViewController::openForScannedText(page.scanResult); });
    // Pulled history and favourites of a barcode kind are recorded as barcodes: the kinds
    // are those of the linear-code rules in use.
    Sync::setOneDCodeKinds([] {
        std::vector<std::string> kinds;
        if (auto list = RuleLists::shared().OneDCode_Array())
            for (const auto& rule : *list)
                kinds.push_back(rule._type_en);
        return kinds;
    });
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
    // A stored login is restored, so pages record into the store in use.
    Users::shared();
}

void MorvaneQRAppDelegate::applicationDidBecomeActive() {
    call(hooks.becomeActive);
}

bool MorvaneQRAppDelegate::handleOpenURL(const std::string& address) {
    if (address.empty())
        return false;
    const std::string scheme = url::scheme(address);
    if (scheme == QrPayOrder::kScheme) {
        QrPayOrder::shared().handleOpenURL(address);
        return true;
    }
    if (scheme == "tavo") {
        if (rootViewController)
            rootViewController->tavoHandleWithResultString(address);
        return true;
    }
    if (scheme == WeChat::kAppId)
        return env().weChat().handleOpenURL(address);
    if (scheme != "client")
        return env().sinaWeibo().handleOpenURL(address);
    env().notifications().post(RootViewController::kClientHandle, {{"url", address}});
    return true;
}

nlohmann::json MorvaneQRAppDelegate::launchReport() const {
    nlohmann::json commands = nlohmann::json::array();
    if (registered_)
        for (const auto& [key, handler] : HandleAct::webViewActions())
            if (handler)
                commands.push_back(key);
    return {{"registered", registered_},
            {"launched", launched_},
            {"commands", commands},
            {"codeKinds", Sync::hasOneDCodeKinds()},
            {"hooks",
             {{"registerWeChat", bool(hooks.registerWeChat)},
              {"fetchPartnerParameters", bool(hooks.fetchPartnerParameters)},
              {"registerForRemoteNotifications", bool(hooks.registerForRemoteNotifications)},
              {"handleLaunchNotification", bool(hooks.handleLaunchNotification)},
              {"becomeActive", bool(hooks.becomeActive)}}},
            {"watcher", _hostReach != nullptr}};
}

int MorvaneQRAppDelegate::currentNetworkStatus() {
    return Reachability::currentReachabilityStatus();
}

void MorvaneQRAppDelegate::reachabilityChanged(int status) {
    if (status == Reachability::ReachableViaWiFi)
        SyncChains::shared().start();
    if (hooks.networkChanged)
        hooks.networkChanged(status);
}

void MorvaneQRAppDelegate::postNetworkStatus() {
    env().notifications().post(NetworkMonitor::kChangedNotification, {{"status", currentNetworkStatus()}});
}

void MorvaneQRAppDelegate::didFinishLaunching() {
    if (launched_)
        return;
    launched_ = true;
    registerClient();
    // The agent every web view of the client sends: the platform's own and the client's.
    UserAgent::registerUserAgent();
    call(hooks.registerWeChat);
    if (!_hostReach) {
        networkObserver_ =
            env().notifications().addObserver(NetworkMonitor::kChangedNotification, [this](const nlohmann::json& info) {
                reachabilityChanged(info.value("status", 0));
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
    if (launchNotification && hooks.handleLaunchNotification)
        hooks.handleLaunchNotification(*launchNotification);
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
    // A failed install is not recorded as done: the next launch runs it again (keeping the
    // user's messages). The user is told what failed rather than left with missing pages.
    if (install_ && !install_->succeeded()) {
        Logger::warn("install: " + install_->error());
        env().ui().notice("提示", "资源安装未完成: " + install_->error() + "。下次启动时将重试。");
    }
    if (rootViewController)
        rootViewController->enter();
}

} // namespace morvane
