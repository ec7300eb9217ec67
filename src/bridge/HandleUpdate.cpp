/*
 * Passes the content to the host's update operation when the host offers it; otherwise nothing
 * happens.
 */
#include "bridge/HandleUpdate.h"

namespace morvane {

void HandleUpdate::performActionWithController(HostController* host, bool) {
    setHost(host);
    if (host && host->offers(HostController::Operation::Update))
        host->webViewToUpdate(content);
}

} // namespace morvane
