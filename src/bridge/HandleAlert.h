#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// A handler that confirms with a two-button dialog ("取消" and alertButtonTitle) before
// acting. As the "alert" command itself, it asks the content and calls the page back on
// "确定".
class HandleAlert : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;

    virtual std::string alertTitle() { return content; }
    virtual std::optional<std::string> alertMessage() { return std::nullopt; }
    virtual std::string alertButtonTitle() { return "确定"; }
    // The action; the base calls the page back.
    virtual void handle();
};

} // namespace morvane
