#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "update": hands "placeholder=value,..." pairs to the host's result summary.
class HandleUpdate : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
