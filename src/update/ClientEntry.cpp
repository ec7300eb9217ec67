/*
 * Drives the client's start-up sequence and the version check. enter reloads the rule lists, makes
 * this entry the update worker's delegate and starts it, then marks the check as waiting and sends
 * the version request. The HTTP completion calls versionAnswered, which parses the reply, records
 * the outcome in check_ and info_, and either selects the camera tab or hands the answer to offer.
 * The callbacks hold only a weak reference to alive_, so one that runs after the entry is
 * destroyed does nothing.
 */
#include "update/ClientEntry.h"

#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/Logger.h"
#include "platform/Reachability.h"
#include "scanresult/RuleLists.h"
#include "services/MorvaneQRAPP.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace morvane {

namespace {
// 15 seconds for the version request.
constexpr int kRequestTimeoutMs = 15000;

// "result" and "forceUpdate" come as booleans or as 0/1.
std::optional<bool> flag(const nlohmann::json& reply, const char* key) {
    auto it = reply.find(key);
    // An absent or null flag reads as false. A string or other kind yields nothing, which makes
    // parseVersionReply reject the whole reply.
    if (it == reply.end() || it->is_null())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0;
    return std::nullopt;
}

bool isWebAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        if (url.size() > s.size() && std::equal(s.begin(), s.end(), url.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}
} // namespace

ClientEntry::ClientEntry() = default;

ClientEntry::~ClientEntry() {
    // The worker's delegate is cleared only if it still points at this entry, so a newer delegate
    // is left in place.
    if (Environment::hasCurrent() && UpdateThreads::shared().delegate() == this)
        UpdateThreads::shared().setDelegate(nullptr);
}

std::string ClientEntry::networkName(int status) {
    switch (status) {
    case Reachability::ReachableViaWiFi:
        return "WIFI";
    case Reachability::ReachableViaWWAN:
        return "GPRS";
    default:
        return "";
    }
}

HttpRequest ClientEntry::versionRequest() {
    HttpRequest request;
    request.method = "POST";
    // The query carries a fixed platform, the app version, the network name and an empty ip, for
    // example "...?platform=iphone&version=2.1&network=WIFI&ip=".
    request.url = env().settings().serviceBase() + kVersionPath +
                  "platform=iphone&version=" + MorvaneQRAPP::appVersion() +
                  "&network=" + networkName(Reachability::currentReachabilityStatus()) + "&ip=";
    request.timeoutMs = kRequestTimeoutMs;
    return request;
}

std::optional<ClientEntry::VersionInfo> ClientEntry::parseVersionReply(const std::string& body) {
    // Parses without exceptions; a discarded value is not an object and is rejected.
    auto reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object())
        return std::nullopt;
    auto result = flag(reply, "result");
    auto force = flag(reply, "forceUpdate");
    // Both flags must be readable, even when no update is offered.
    if (!result || !force)
        return std::nullopt;
    VersionInfo info;
    info.result = *result;
    info.forceUpdate = *force;
    if (auto tips = reply.find("tips"); tips != reply.end() && tips->is_string())
        info.tips = tips->get<std::string>();
    if (auto url = reply.find("url"); url != reply.end() && url->is_string())
        info.url = url->get<std::string>();
    // A new client with nowhere to get it from (or an address that is not a web page)
    // would leave a forced update without a way out.
    if (info.result && !isWebAddress(info.url))
        return std::nullopt;
    return info;
}

void ClientEntry::enter() {
    env().ui().hideProgress();
    loadScanType();
    auto& worker = UpdateThreads::shared();
    // The delegate is set before the worker runs, so the worker's completion reaches
    // updateThreadsSuccess on this entry.
    worker.setDelegate(this);
    worker.run();

    // check_ is set before sending, so versionCheckDone reads false until the answer arrives.
    check_ = Check::Waiting;
    std::weak_ptr<bool> alive = alive_;
    env().http().send(versionRequest(), [this, alive](HttpResponse response) {
        // If the entry is gone, lock yields null and the answer is dropped.
        if (alive.lock())
            versionAnswered(response);
    });
}

void ClientEntry::loadScanType() {
    RuleLists::shared().reload();
}

void ClientEntry::updateThreadsSuccess() {
    loadScanType();
}

void ClientEntry::selectCameraTab() {
    if (selectTab)
        selectTab(kCameraTab);
    else
        env().ui().selectTab(kCameraTab);
}

void ClientEntry::versionAnswered(const HttpResponse& response) {
    // A failed response and an unreadable body both leave info_ empty.
    info_ = response.ok() ? parseVersionReply(response.body) : std::nullopt;
    if (!info_) {
        // The log names an unreadable body, the transport error text, or the HTTP status when
        // there is no error text.
        Logger::log("version check: " +
                    (response.ok()            ? std::string("unreadable answer")
                     : response.error.empty() ? "HTTP " + std::to_string(response.status)
                                              : response.error) +
                    "\n");
        check_ = Check::Failed;
        selectCameraTab();
        return;
    }
    if (!info_->result) {
        check_ = Check::Current;
        selectCameraTab();
        return;
    }
    check_ = Check::Offered;
    offer(*info_);
}

void ClientEntry::offer(const VersionInfo& info) {
    // The address is kept in a member because the alert's callback reads it later.
    downLoadAppUrl = info.url;
    // Only an optional update selects the camera tab now; a forced one leaves the current tab
    // under the alert.
    if (!info.forceUpdate)
        selectCameraTab();
    std::optional<std::string> cancel;
    if (!info.forceUpdate)
        cancel = kCancelButton;
    std::weak_ptr<bool> alive = alive_;
    // The chosen button is found by its index (the cancel button first); an index outside
    // the buttons is a dialog closed without a choice.
    env().ui().alert(kAlertTitle, info.tips, cancel, {kUpdateButton}, [this, alive, cancel](int index) {
        if (!alive.lock())
            return;
        // With a cancel button the buttons are [取消, 更新], so 更新 is index 1; without one it is index
        // 0.
        const int updateIndex = cancel ? 1 : 0;
        // An empty address opens nothing, even when 更新 is chosen.
        if (index == updateIndex && !downLoadAppUrl.empty())
            env().launcher().openURL(downLoadAppUrl);
    });
}

} // namespace morvane
