#include "bridge/HandleRequest.h"

#include "platform/Environment.h"
#include "platform/Text.h"

namespace morvane {

void HandleRequest::performActionWithController(HostController* host, bool) {
    setHost(host);
    if (content.empty() || !text::isUrlValid(content))
        return;
    HttpRequest request;
    request.url = content;
    env().http().send(request, [this](HttpResponse response) {
        if (!response.ok()) {
            callBack(std::string("''"));
            return;
        }
        // Only letters, digits, "-", "_" and "." stay as they are: nothing in the text
        // can end the quoted string or the call.
        const std::string encoded = text::encodeURL(response.body);
        if (eventdic)
            (*eventdic)["parametersname"] = encoded;
        callBack("'" + encoded + "'");
    });
}

} // namespace morvane
