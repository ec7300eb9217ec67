#include "create/HandleQrcode.h"

#include "create/QRCodeCreat.h"
#include "platform/Environment.h"
#include "platform/Text.h"

namespace morvane {

void HandleQrcode::registerClass() {
    HandleAct::registerHandlerClass("qrcode", [] { return std::make_shared<HandleQrcode>(); });
}

void HandleQrcode::performActionWithController(HostController* host, bool) {
    setHost(host);
    screen_ = nullptr;
    const std::string q = query.value_or("");
    const std::string act = queryStringForKey(q, "act").value_or("");
    const std::string raw = queryStringForKey(q, "content").value_or("");
    // A malformed escape leaves the text as it came.
    const std::string text = text::htmlUnescapedString(text::percentDecode(raw).value_or(raw));
    if (act == "background") {
        // The page is told only once the picture is there to be used.
        if (QRCodeCreat::renderShared(text) > 0)
            callBack();
        return;
    }
    screen_ = std::make_shared<QRViewController>(text, queryStringForKey(q, "type").value_or(""), true);
    env().ui().present(screen_);
    screen_->viewDidLoad();
}

} // namespace morvane
