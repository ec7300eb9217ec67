#include "bridge/HandleAlert.h"

namespace morvane {

void HandleAlert::performActionWithController(HostController* host, bool shouldConfirm) {
    setHost(host);
    if (!shouldConfirm) {
        handle();
        return;
    }
    // The answer reads the fields as they are then: a newer command to this key may have
    // replaced them while the dialog was open.
    showAlert(alertTitle(), alertMessage().value_or(""), std::string("取消"), {alertButtonTitle()}, [this](int index) {
        if (index != 0)
            handle();
    });
}

void HandleAlert::handle() {
    callBack();
}

} // namespace morvane
