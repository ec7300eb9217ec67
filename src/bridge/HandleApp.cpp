/*
 * Handles "app" commands: it launches the content's URL when the platform can open it, otherwise
 * offers the download named in the action URL, otherwise reports failure to the page or the user.
 */
#include "bridge/HandleApp.h"
#include "platform/Environment.h"

#include "platform/Launcher.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

void HandleApp::performActionWithController(HostController* host, bool shouldConfirm) {
    setHost(host);
    if (content.empty())
        return;
    // Cleared on each command because the handler object is reused, so a previous command's
    // address cannot carry into this one.
    downloadUrl.reset();
    if (auto m = Regex::firstMatch("download\\[([^\\]]+)", actionUrl))
        downloadUrl = m->groups[1];

    Launcher& launcher = env().launcher();
    if (launcher.canOpenURL(content)) {
        // When the page has a callback, it is told '1' and the app is not opened here.
        if (!callBack("'1'"))
            launcher.openURL(content);
        return;
    }
    if (downloadUrl) {
        auto paren = downloadUrl->find('(');
        // Example: "addr(Foo)" with confirmation gives the name "Foo" and the address "addr";
        // without a "(" or without confirmation, the text before "(" opens at once.
        if (paren == std::string::npos || !shouldConfirm) {
            launcher.openURL(downloadUrl->substr(0, paren));
            return;
        }
        std::string name = text::replaceAll(downloadUrl->substr(paren + 1), ")", "");
        // A second "(" ends the name as well: the address is the text before the first one.
        if (auto more = name.find('('); more != std::string::npos)
            name.erase(more);
        downloadUrl = downloadUrl->substr(0, paren);
        showAlert("温馨提示", "您还没有安装" + name + "，请下载安装", std::string("取消"), {"确定"}, [this](int index) {
            if (index != 0 && downloadUrl)
                env().launcher().openURL(*downloadUrl);
        });
        return;
    }
    if (!callBack("'0'"))
        showAlert("无法打开网页", "Morvane打不开该网页，因为网址无效。", std::nullopt, {"好"});
}

} // namespace morvane
