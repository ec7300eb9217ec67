/*
 * Looks for a newer client: shows progress, sends the version request, and on the reply hides
 * progress, then reports a failed connection, says the version is current, or offers the update.
 */
#include "shell/UpdateApp.h"

#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "update/ClientEntry.h"

namespace morvane {

void UpdateApp::check() {
    env().ui().showProgress("查找新版本...", -1);
    env().http().send(ClientEntry::versionRequest(), [](HttpResponse response) {
        Ui& ui = env().ui();
        ui.hideProgress();
        if (response.status == 0) {
            ui.notice("提示", "网络连接失败，请检查网络配置");
            return;
        }
        // A reply that arrives but is not ok, does not parse, or has result false ends in the
        // "current version" notice.
        const auto info = response.ok() ? ClientEntry::parseVersionReply(response.body) : std::nullopt;
        if (!info || !info->result) {
            ui.notice(ClientEntry::kAlertTitle, "当前版本是最新版本");
            return;
        }
        const std::string url = info->url;
        ui.alert(ClientEntry::kAlertTitle, info->tips, std::string(ClientEntry::kCancelButton),
                 {ClientEntry::kUpdateButton}, [url](int index) {
                     if (index == 1)
                         Launcher::shared().openURL(url);
                 });
    });
}

} // namespace morvane
