/*
 * Checks reachability for "innetchk" and, when offline, offers to open the network settings.
 */
#include "bridge/HandleInnetChk.h"
#include "platform/Environment.h"

#include "platform/Launcher.h"
#include "platform/Reachability.h"

namespace morvane {

bool HandleInnetChk::warnWhenOffline() {
    // Any status other than NotReachable counts as online and returns false without a dialog.
    if (Reachability::currentReachabilityStatus() != Reachability::NotReachable)
        return false;
    showAlert("温馨提示", "网络错误，请检查您的网络设置！", std::string("取消"), {"确定"}, [](int index) {
        if (index != 0)
            env().launcher().openURL("prefs:root=General&path=Network");
    });
    return true;
}

void HandleInnetChk::performActionWithController(HostController* host, bool) {
    setHost(host);
    warnWhenOffline();
}

} // namespace morvane
