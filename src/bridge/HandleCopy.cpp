#include "bridge/HandleCopy.h"

#include "platform/Pasteboard.h"

namespace morvane {

void HandleCopy::handle() {
    Pasteboard::shared().setString(content);
    showAlert("", "复制成功", std::nullopt, {"确定"});
}

} // namespace morvane
