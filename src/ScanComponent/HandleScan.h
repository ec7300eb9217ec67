#pragma once
#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "bridge/HandleAct.h"

#include <memory>

namespace morvane {

// "scan": opens the camera screen with the reduced overlay over the page's screen and
// gives the page the decoded text. Help (for the mode in use) and then back opens the
// camera again for the same page; "取消" ends the command.
class HandleScan : public HandleAct,
                   public AVCamViewControllerDelegate,
                   public std::enable_shared_from_this<HandleScan> {
public:
    // Registers the handler class under "scan" (before the first page loads).
    static void registerClass();

    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // The camera screen while it is open.
    std::shared_ptr<AVCamViewController> scanner() const { return scanner_; }

    void avCamViewController(AVCamViewController&, const std::string& type, const std::string& result) override;
    void avCamViewController(AVCamViewController&, int bType, int dType) override;

private:
    void closeScanner();
    void helpDismissed();
    std::shared_ptr<AVCamViewController> scanner_;
    std::shared_ptr<HelpViewController> help_;
};

} // namespace morvane
