#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "app": starts an installed application by its URL (or tells the page '1'), offers the
// download named in "download[address(Name)]" when it is missing, or tells the page '0'.
class HandleApp : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;

    std::optional<std::string> downloadUrl;
};

} // namespace morvane
