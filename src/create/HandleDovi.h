#pragma once
#include "bridge/HandleAct.h"
#include "create/MakeQRViewController.h"

#include <memory>

namespace morvane {

// "dovi": edits the editable code the result page shows. The content is the code's
// dictionary as JSON; the kind list opens in editing mode with it and with the page's
// scanned text as the code's identifier: pushed when the page sits on a navigation
// stack, else presented in a navigation stack of its own.
class HandleDovi : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // The list the last command opened (null when the content was not a JSON object).
    std::shared_ptr<MakeQRViewController> lastList() const { return list_; }

    // Opens the kind list in editing mode for `dictionary` and the code `uuid`: pushed
    // when `pushed`, else presented. Returns the list.
    static std::shared_ptr<MakeQRViewController> openEditor(nlohmann::json dictionary, const std::string& uuid,
                                                            bool pushed);

    // Registers the handler class under "dovi" for every handler registry created later.
    static void registerClass();

private:
    std::shared_ptr<MakeQRViewController> list_;
};

} // namespace morvane
