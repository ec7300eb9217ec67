#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "media": plays the content full screen when the network is up; at the end of playback
// the callback name is opened outside as an address.
class HandleMedia : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
