/*
 * Runs the flow the content forms share. viewDidLoad fills the fields in editing mode.
 * generateQRAction validates, then saves the dictionary or pushes the display screen.
 */
#include "create/GenerateQRForm.h"

#include "create/DoviView.h"
#include "platform/Environment.h"

namespace morvane {

void GenerateQRForm::viewDidLoad() {
    if (dvObj)
        fillFrom(*dvObj);
}

std::shared_ptr<QRViewController> GenerateQRForm::generateQRAction() {
    if (!validate())
        return nullptr;
    if (dvObj) {
        // The fields go into the shared dictionary before saving, so a failed save keeps the
        // edits.
        storeInto(*dvObj);
        if (doviSaver) {
            doviSaver(dvObj);
            return nullptr;
        }
        auto saver = std::make_shared<DoviView>();
        saver->setDoviDictionary(dvObj);
        saver->toSaveDovi();
        return nullptr;
    }
    // The screen is pushed before its viewDidLoad runs.
    auto screen = std::make_shared<QRViewController>(contentString(), kindKey());
    env().ui().push(screen);
    screen->viewDidLoad();
    return screen;
}

void GenerateQRForm::backAction() {
    env().ui().pop();
}

void GenerateQRForm::warn(const std::string& message) {
    env().ui().notice("温馨提示", message);
}

void GenerateQRForm::putIfNotEmpty(nlohmann::json& dictionary, const std::string& key, const std::string& value) {
    // Empty values are skipped, so clearing a field leaves any earlier value under its key.
    if (!value.empty())
        dictionary[key] = value;
}

} // namespace morvane
