#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "back": gives the page's callback to the host as its back action, or leaves the screen.
class HandleBack : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
