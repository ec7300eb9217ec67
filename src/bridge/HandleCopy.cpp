/*
 * The copy handler's action puts the content on the pasteboard and confirms with an alert.
 */
#include "bridge/HandleCopy.h"
#include "platform/Environment.h"

#include "platform/Pasteboard.h"

namespace morvane {

void HandleCopy::handle() {
    env().pasteboard().setString(content);
    showAlert("", "复制成功", std::nullopt, {"确定"});
}

} // namespace morvane
