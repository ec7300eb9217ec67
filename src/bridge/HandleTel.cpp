/*
 * Dials "tel:" plus the content, and warns when nothing opens that address.
 */
#include "bridge/HandleTel.h"
#include "platform/Environment.h"

#include "platform/Launcher.h"

namespace morvane {

void HandleTel::handle() {
    if (!env().launcher().openURL("tel:" + content))
        showAlert("温馨提示", "设备没有打电话功能", std::nullopt, {"确定"});
}

} // namespace morvane
