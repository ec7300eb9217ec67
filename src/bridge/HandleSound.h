#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "sound": with the query "shake=1" the device vibrates; "soundID=N" (N not 0) plays
// system sound N. It never calls back.
class HandleSound : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
