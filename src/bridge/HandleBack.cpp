/*
 * Passes a "back" command to the host. With a callback record and Back support, the host gets the
 * record's function and parameters (empty when absent); otherwise it falls back to BackToo when
 * that is offered.
 */
#include "bridge/HandleBack.h"

namespace morvane {

void HandleBack::performActionWithController(HostController* host, bool) {
    setHost(host);
    if (!host)
        return;
    if (eventdic && host->offers(HostController::Operation::Back)) {
        std::string function, params;
        if (auto it = eventdic->find("functionname"); it != eventdic->end())
            function = it->second;
        if (auto it = eventdic->find("parametersname"); it != eventdic->end())
            params = it->second;
        host->webViewToBack(function, params);
    } else if (host->offers(HostController::Operation::BackToo)) {
        host->backToo();
    }
}

} // namespace morvane
