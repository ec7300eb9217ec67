#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "login": logs the user in locally with the service's reply the page received (a JSON
// object), then asks the host to leave for the user's own area, whatever the content.
class HandleLogin : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
