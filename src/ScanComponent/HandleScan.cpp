/*
 * Runs the "scan" command. It presents a camera scanner with itself as delegate, passes a read
 * code back to the script quoted, and ends the command on cancel. The help button closes the
 * scanner and shows a help page; dismissing that page reopens the scanner for the same host.
 */
#include "ScanComponent/HandleScan.h"

#include "platform/Camera.h"
#include "platform/Environment.h"
#include "platform/Feedback.h"
#include "platform/Logger.h"

namespace morvane {

void HandleScan::registerClass() {
    HandleAct::registerHandlerClass("scan", [] { return std::make_shared<HandleScan>(); });
}

void HandleScan::performActionWithController(HostController* host, bool) {
    setHost(host);
    // A scanner left open from an earlier call is closed first, so only one is ever presented.
    if (scanner_)
        closeScanner();
    auto scanner = AVCamViewController::create(env().facilities().camera, env().facilities().feedback);
    scanner->isFromHandle = true;
    scanner->delegate = weak_from_this();
    scanner->viewDidLoad();
    const bool running = scanner->viewWillAppear();
    // Stored before present, so closeScanner can take it down when the camera failed to start.
    scanner_ = scanner;
    env().ui().present(scanner);
    if (!running) {
        // Nothing to scan with: the command ends as if cancelled.
        Logger::log("scan: the camera cannot start: " + scanner->cameraError);
        closeScanner();
    }
}

void HandleScan::closeScanner() {
    if (!scanner_)
        return;
    // scanner_ is emptied before teardown, so a second closeScanner during teardown returns at
    // once.
    auto scanner = std::move(scanner_);
    scanner->viewWillDisappear();
    env().ui().dismiss();
}

void HandleScan::avCamViewController(AVCamViewController&, const std::string&, const std::string& result) {
    closeScanner();
    callBack(quotedForScript(result));
}

void HandleScan::avCamViewController(AVCamViewController&, int bType, int dType) {
    closeScanner();
    if (bType != OverlayView::kHelpTag)
        return; // "取消" and the rest end the command
    // dType chooses the help page; when there is no page for it, the page name is empty.
    help_ = std::make_shared<HelpViewController>(HelpViewController::pageFor(dType).value_or(""));
    std::weak_ptr<HandleScan> weak = weak_from_this();
    help_->dismissMe = [weak](bool) {
        if (auto self = weak.lock())
            self->helpDismissed();
    };
    env().ui().present(help_);
}

void HandleScan::helpDismissed() {
    // The guard makes a second dismissal do nothing once help_ is gone.
    if (!help_)
        return;
    help_.reset();
    env().ui().dismiss();
    // The scanner opens anew for the same page.
    performActionWithController(host(), false);
}

} // namespace morvane
