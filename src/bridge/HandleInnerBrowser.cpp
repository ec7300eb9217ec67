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
    env().ui().present(std::make_shared<CommonWebViewController>(address));
}

} // namespace morvane
