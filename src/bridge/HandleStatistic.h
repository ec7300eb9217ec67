#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "statistic": counts the usage event whose number is the content (its leading digits).
class HandleStatistic : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
