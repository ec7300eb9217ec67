#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "browser": opens the content outside the client, as a web address when it has no scheme.
class HandleBrowser : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // The address opened for a content; "" when it is none.
    static std::string addressFor(const std::string& content);
};

} // namespace morvane
