/*
 * Logs the user in from the JSON reply in the content, then sends the host to its user area when
 * it supports that.
 */
#include "bridge/HandleLogin.h"

#include "account/Users.h"

#include <nlohmann/json.hpp>

namespace morvane {

void HandleLogin::performActionWithController(HostController* host, bool) {
    setHost(host);
    auto reply = nlohmann::json::parse(content, nullptr, false);
    // Unparsable or non-object content skips the login, yet the host is still moved.
    if (!reply.is_discarded() && reply.is_object())
        Users::shared().loginFromReply(reply);
    if (auto h = this->host(); h && h->offers(HostController::Operation::My))
        h->webViewToMy();
}

} // namespace morvane
