#include "bridge/HandleInnerBrowser.h"

#include "bridge/CommonWebViewController.h"
#include "bridge/Url.h"
#include "platform/Environment.h"

namespace morvane {

void HandleInnerBrowser::performActionWithController(HostController* host, bool) {
    setHost(host);
    std::string address = content;
    if (url::containsChinese(address))
        address = url::escape(address);
    if (!url::isWellFormed(address))
        return; // no URL: nothing opens
    // A page's command opens web pages only: a local file (or any other scheme) would be
    // read with the client's rights.
    const std::string scheme = url::scheme(address);
    if (!scheme.empty() && scheme != "http" && scheme != "https") {
        env().ui().notice("提示", "已拒绝打开不是网页的地址: " + address);
        return;
    }
    env().ui().present(std::make_shared<CommonWebViewController>(address));
}

} // namespace morvane
