#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "innetchk": when the network is down, offers the network settings.
class HandleInnetChk : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // The network dialog shared with "media"; false when the network is reachable.
    static bool warnWhenOffline();
};

} // namespace morvane
