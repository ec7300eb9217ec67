#include "update/UpdateApp.h"

#include "platform/Environment.h"
#include "platform/Launcher.h"

#include <nlohmann/json.hpp>

namespace morvane {

void UpdateApp::check(std::function<void(const Reply&, bool answered)> finished) {
    env().ui().showProgress("查找新版本...", -1);
    env().http().send(ClientEntry::versionRequest(), [finished](HttpResponse response) {
        Ui& ui = env().ui();
        ui.hideProgress();
        auto done = [finished](const Reply& r, bool answered) {
            if (finished)
                finished(r, answered);
        };
        // An answer that is not a JSON object (an error page, a cut or damaged reply) is no
        // answer: it says nothing of the version, so the check failed.
        if (!response.ok() || !nlohmann::json::parse(response.body, nullptr, false).is_object()) {
            ui.alert("提示", "网络连接失败，请检查网络配置", std::nullopt, {"确定"},
                     [done](int) { done(Reply{}, false); });
            return;
        }
        const Reply reply = ClientEntry::parseVersionReply(response.body).value_or(Reply{});
        if (!reply.result) {
            ui.alert(ClientEntry::kAlertTitle, "当前版本是最新版本", std::nullopt, {"确定"},
                     [done, reply](int) { done(reply, true); });
            return;
        }
        ui.alert(ClientEntry::kAlertTitle, reply.tips, std::string(ClientEntry::kCancelButton),
                 {ClientEntry::kUpdateButton}, [done, reply](int index) {
                     if (index == 1)
                         env().launcher().openURL(reply.url);
                     done(reply, true);
                 });
    });
}

} // namespace morvane
