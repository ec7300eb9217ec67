#pragma once
#include "bridge/HandleAct.h"
#include "create/QRViewController.h"

#include <memory>

namespace morvane {

// "qrcode": with act=background renders the query's "content" into the shared picture
// file and calls the page back; otherwise shows the code screen for it, its kind taken
// from "type".
class HandleQrcode : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // The screen the last command showed (null after a background rendering).
    std::shared_ptr<QRViewController> lastScreen() const { return screen_; }

    // Registers the handler class under "qrcode" for every handler registry created later.
    static void registerClass();

private:
    std::shared_ptr<QRViewController> screen_;
};

} // namespace morvane
