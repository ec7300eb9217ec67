#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "sms": asks, then opens the message composer with "number:text"; after a sent message
// the page is called back when the user closes "短信已发送".
class HandleSms : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;

private:
    void compose();
};

} // namespace morvane
