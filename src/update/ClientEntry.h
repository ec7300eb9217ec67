#pragma once
#include "platform/Http.h"
#include "update/UpdateThreads.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The entry into the client once its caches are installed, as the root controller runs
// it: the install progress is hidden, the rule lists are loaded, the update worker starts
// its cycle, and the service is asked whether a newer client exists. The answer selects
// the camera tab, or shows "更新提示" whose "更新" opens the new client's address outside
// the client; a forced update offers no "取消" and leaves the tab as it is. A failed or
// malformed answer only selects the camera tab.
class ClientEntry : public UpdateThreadsDelegate {
public:
    static constexpr int kCameraTab = 1;
    static constexpr const char* kVersionPath = "/loganal/more/version/getUpdateInfo.action?";
    static constexpr const char* kAlertTitle = "更新提示";
    static constexpr const char* kUpdateButton = "更新";
    static constexpr const char* kCancelButton = "取消";

    // The service's answer to the version check.
    struct VersionInfo {
        bool result = false; // a newer client exists
        std::string tips;    // shown to the user
        std::string url;     // where the newer client is; an http or https address
        bool forceUpdate = false;
    };

    // How the version check ended.
    enum class Check { NotSent, Waiting, Failed, Current, Offered };

    ClientEntry();
    ~ClientEntry() override;
    ClientEntry(const ClientEntry&) = delete;
    ClientEntry& operator=(const ClientEntry&) = delete;

    void enter();
    // Loads both rule lists from the cache in use.
    void loadScanType();
    // After an update switch: the rule lists of the new cache.
    void updateThreadsSuccess() override;

    Check versionCheck() const { return check_; }
    bool versionCheckDone() const { return check_ != Check::NotSent && check_ != Check::Waiting; }
    const std::optional<VersionInfo>& versionInfo() const { return info_; }
    std::string downLoadAppUrl;
    // How the camera tab is selected: the root controller's tab bar when it set one, else
    // the front end's.
    std::function<void(int)> selectTab;

    // The check: POST with an empty body, the client version and the network kind in the
    // query ("WIFI", "GPRS" or "" for statuses 2, 1 and 0).
    static HttpRequest versionRequest();
    static std::string networkName(int status);
    // The answer read as JSON; nothing when it is not an object, or when it offers a new
    // client without an http(s) address to get it from.
    static std::optional<VersionInfo> parseVersionReply(const std::string& body);

private:
    void selectCameraTab();
    void versionAnswered(const HttpResponse& response);
    void offer(const VersionInfo& info);

    Check check_ = Check::NotSent;
    std::optional<VersionInfo> info_;
    // Completions that arrive after this entry is gone find the token expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
