#pragma once
#include "ScanComponent/AVCamViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Ui.h"
#include "update/ClientEntry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The three-tab shell: "My" (0), the camera (1) and "More" (2). It enters the client
// (rule lists, update worker, version check), opens the camera as the home state, and
// brings every screen opened from the camera back to it while the camera tab is selected.
// Screens are shown through Ui; what it decides is kept here for the front end.
class RootViewController : public Screen,
                           public AVCamViewControllerDelegate,
                           public std::enable_shared_from_this<RootViewController> {
public:
    static constexpr int kMyTab = 0;
    static constexpr int kScanTab = 1;
    static constexpr int kMoreTab = 2;
    // The tab bar's buttons, tags 400-402 for the tabs 0-2.
    static constexpr int kTabTagBase = 400;

    static std::shared_ptr<RootViewController> create();
    std::string screenName() const override { return "RootViewController"; }

    // Makes the camera screen the camera tab presents (by default on the facility table's
    // camera and feedback).
    std::function<std::shared_ptr<AVCamViewController>()> makeCamera;

    int tabBarButtonSelect = -1;
    bool tabBarHidden = false;
    bool statusBarHidden = false;
    bool loadingShown = false;
    // The tab screen shown below the tab bar: "MyViewController" or "MoreViewController".
    std::string tabScreen;
    ClientEntry entry;

    // Entering: install progress hidden, rule lists, update worker, version check.
    void enter();
    // The tab bar: a tap on the button of index 0, 1 or 2.
    void selectTabBarButton(int index);
    void customTabBarView(int index);
    // Presents a new camera screen (0.1 s after the loading view shows).
    void pushAVCamViewController();
    // The help page of a scan mode (1 H-code, 2 image recognition; none for the others).
    void scanHelp(int kind);
    static std::optional<std::string> helpPage(int kind);
    // A screen opened by the root closes; the camera comes back while its tab is selected.
    void dismissMe(const std::shared_ptr<Screen>& screen);

    // A push that arrives while the client runs: kept as a message, then the new-message
    // alert "您有新信息!" ("关闭", "显示"). Its "显示" is showNewMessages.
    int64_t receivePush(const std::string& text);
    // The new-message alert alone, for a pushed text already kept.
    void newMessageAlert(const std::string& text);
    // "显示": outside the camera tab, every modal screen closes and "My" is selected.
    void showNewMessages();
    // The personal screen's message entry image, asked afresh each time "My" comes into view.
    std::string messageImage;

    // A "tavo" address another program handed over: its whole text opens a result page,
    // as a QR code's would, without a history record.
    void tavoHandleWithResultString(const std::string& text);
    // A "client" address another program handed over ("kClientHandle"): the page command
    // named by its host, given the address and its unescaped query, on the top-most screen.
    // Such an address is not to be trusted: the user is asked first, whatever the command.
    void handleClientUrl(const std::string& url);
    static constexpr const char* kClientHandle = "kClientHandle";

    // The modal chain of screens the root presented, the last on top.
    std::vector<std::shared_ptr<Screen>> modalChain;
    std::shared_ptr<Screen> lastModalViewController() const;
    void dismissAllModalViewController();

    // AVCamViewControllerDelegate
    void avCamViewController(AVCamViewController& camera, const std::string& type, const std::string& result) override;
    void avCamViewController(AVCamViewController& camera, int bType, int dType) override;

    ~RootViewController() override;

private:
    RootViewController() = default;
    NotificationCenter::Token clientObserver_ = 0;
    void present(std::shared_ptr<Screen> screen);
    void dismissCamera();
    void dismissTop();
};

} // namespace morvane
