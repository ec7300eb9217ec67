#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "innerBrowser": shows the content in the general web page screen over the host.
class HandleInnerBrowser : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
