#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "mailto": asks, then opens the mail composer (recipient, subject and body from the
// content and its query; the host screen's picture or `image` attached), or hands a
// "mailto:" URL outside when no mail can be sent.
class HandleMailto : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;

    // A PNG picture to attach instead of the screenshot (set by the share handler);
    // cleared after each mail.
    std::optional<std::string> image;

private:
    void compose();
};

} // namespace morvane
