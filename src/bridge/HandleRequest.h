#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "request": fetches the content's address and calls the page back with the reply text,
// percent-encoded and quoted ('...'), or with '' when the fetch failed. The callback
// record and host are those the handler holds when the reply arrives.
class HandleRequest : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
