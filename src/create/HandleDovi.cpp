/*
 * Implements the "dovi" handler. It parses the command content as JSON and, when that is an
 * object, opens the kind list in editing mode with it. The identifier comes from the hosting
 * result page when there is one.
 */
#include "create/HandleDovi.h"

#include "bridge/ScanResultViewController.h"
#include "platform/Environment.h"

namespace morvane {

void HandleDovi::registerClass() {
    HandleAct::registerHandlerClass("dovi", [] { return std::make_shared<HandleDovi>(); });
}

void HandleDovi::performActionWithController(HostController* host, bool) {
    setHost(host);
    // Cleared first so that lastList reports null when the content is rejected.
    list_ = nullptr;
    // A content that is not a JSON object has no fields to edit: nothing opens.
    auto dictionary = nlohmann::json::parse(content, nullptr, false);
    if (dictionary.is_discarded() || !dictionary.is_object())
        return;
    auto* page = dynamic_cast<ScanResultViewController*>(host);
    // A host that is not a result page gives an empty identifier and a presented list.
    list_ = openEditor(std::move(dictionary), page ? page->scanResult : "", page && page->onNavigationStack);
}

std::shared_ptr<MakeQRViewController> HandleDovi::openEditor(nlohmann::json dictionary, const std::string& uuid,
                                                             bool pushed) {
    auto list = std::make_shared<MakeQRViewController>();
    list->dvobj = std::make_shared<nlohmann::json>(std::move(dictionary));
    list->uuid = uuid;
    list->isNavigation = pushed;
    if (pushed)
        env().ui().push(list);
    else
        env().ui().present(list);
    // Loads only after being shown, with dvobj, uuid and isNavigation already set for it to read.
    list->viewDidLoad();
    return list;
}

} // namespace morvane
