/*
 * Implements the tab shell's decisions: switching tabs, keeping the modal chain of presented
 * screens, answering the camera's delegate calls, running client-address commands and showing push
 * alerts. Each deferred callback holds a weak reference, so it does nothing once the root is
 * destroyed. present pushes a screen onto modalChain and dismissTop or dismissMe removes it, each
 * paired with one Ui present or dismiss, so the chain mirrors what Ui shows. While the scan tab is
 * selected, closing a screen through dismissMe presents a fresh camera.
 */
#include "app/RootViewController.h"

#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "ScanComponent/InputViewController.h"
#include "bridge/HandleAct.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/Url.h"
#include "platform/Environment.h"
#include "platform/Preferences.h"
#include "platform/Text.h"
#include "services/DeviceToken.h"
#include "services/MyMessageViewController.h"
#include "update/ResourceCache.h"

namespace morvane {

std::shared_ptr<RootViewController> RootViewController::create() {
    // The constructor is private, and the object is made shared here so that weak_from_this works
    // in the later callbacks.
    auto root = std::shared_ptr<RootViewController>(new RootViewController());
    std::weak_ptr<RootViewController> weak = root;
    root->entry.selectTab = [weak](int index) {
        if (auto self = weak.lock())
            self->selectTabBarButton(index);
    };
    // The token is kept so that the destructor can remove the observer.
    root->clientObserver_ = env().notifications().addObserver(kClientHandle, [weak](const nlohmann::json& info) {
        if (auto self = weak.lock())
            self->handleClientUrl(info.value("url", ""));
    });
    // The camera tab films with the front end's camera and tells a read code with its
    // feedback, both from the facility table.
    root->makeCamera = [] {
        auto screen = AVCamViewController::create(env().facilities().camera, env().facilities().feedback);
        // The screen is returned already loaded and appearing; dismissTop later calls
        // viewWillDisappear to balance this.
        screen->viewDidLoad();
        screen->viewWillAppear();
        return screen;
    };
    return root;
}

void RootViewController::enter() {
    entry.enter();
}

RootViewController::~RootViewController() {
    // Environment::hasCurrent is checked first, so a root that outlives its environment does not
    // reach env().
    if (clientObserver_ && Environment::hasCurrent())
        env().notifications().removeObserver(clientObserver_);
}

void RootViewController::tavoHandleWithResultString(const std::string& text) {
    present(ScanResultViewController::fromTavo(text));
}

void RootViewController::handleClientUrl(const std::string& address) {
    const std::string key = url::host(address);
    // An empty host counts as no command, and no lookup is made.
    auto handler = key.empty() ? nullptr : HandleAct::handlerFor(key);
    if (!handler)
        return; // no command of that name: nothing happens
    // The decoded query may be empty; when the callback runs, a query that is not valid UTF-8 is
    // dropped to nullopt.
    const std::optional<std::string> query = text::percentDecode(url::query(address));
    std::weak_ptr<RootViewController> weak = weak_from_this();
    env().ui().alert("温馨提示", "另一个程序请求执行“" + key + "”，是否继续?", std::string("取消"), {"继续"},
                     [weak, handler, address, query](int index) {
                         auto self = weak.lock();
                         // Only index 1 runs the command. Any other answer, or a root that is
                         // already gone, does nothing.
                         if (index != 1 || !self)
                             return;
                         handler->actionUrl = address;
                         handler->query = query && text::isValidUtf8(*query) ? query : std::nullopt;
                         // The handler gets a null controller when the top screen is not a
                         // HostController or when nothing is presented.
                         auto host = std::dynamic_pointer_cast<HostController>(self->lastModalViewController());
                         handler->performActionWithController(host.get(), true);
                     });
}

void RootViewController::selectTabBarButton(int index) {
    customTabBarView(index);
}

void RootViewController::customTabBarView(int index) {
    // An index outside 0..2 is ignored, and the selected tab stays as it was.
    if (index < kMyTab || index > kMoreTab)
        return;
    tabBarButtonSelect = index;
    env().ui().selectTab(index);
    if (index == kScanTab) {
        tabBarHidden = true;
        statusBarHidden = true;
        // On the scan tab the bars hide, no tab screen is shown and the loading view shows. The
        // camera follows 100 ms later on the loop.
        tabScreen.clear();
        loadingShown = true;
        std::weak_ptr<RootViewController> weak = weak_from_this();
        env().loop().postDelayed(100, [weak] {
            if (auto self = weak.lock())
                self->pushAVCamViewController();
        });
        return;
    }
    statusBarHidden = false;
    // For example, index 2 gives "MoreViewController"; messageImage is refreshed only for index 0.
    tabScreen = index == kMyTab ? "MyViewController" : "MoreViewController";
    if (index == kMyTab)
        messageImage = MyMessageViewController::newMessageImage();
    tabBarHidden = false;
}

void RootViewController::present(std::shared_ptr<Screen> screen) {
    // The screen enters the chain before Ui shows it, so lastModalViewController already returns
    // it.
    modalChain.push_back(screen);
    env().ui().present(std::move(screen));
}

void RootViewController::pushAVCamViewController() {
    // When no camera is made, nothing is presented and loadingShown stays true.
    if (!makeCamera)
        return;
    auto camera = makeCamera();
    if (!camera)
        return;
    camera->delegate = weak_from_this();
    loadingShown = false;
    present(camera);
}

// The callers call this only with a non-empty chain: dismissCamera checks first, and
// dismissAllModalViewController loops while screens remain.
void RootViewController::dismissTop() {
    // A camera leaving the view stops before it goes.
    if (auto camera = std::dynamic_pointer_cast<AVCamViewController>(modalChain.back()))
        camera->viewWillDisappear();
    modalChain.pop_back();
    env().ui().dismiss();
}

void RootViewController::dismissCamera() {
    if (!modalChain.empty() && std::dynamic_pointer_cast<AVCamViewController>(modalChain.back()))
        dismissTop();
}

// A decoded code closes the camera, then opens a result page from its text and code type.
void RootViewController::avCamViewController(AVCamViewController&, const std::string& type, const std::string& result) {
    dismissCamera();
    statusBarHidden = false;
    present(ScanResultViewController::fromCameraScan(result, type));
}

void RootViewController::avCamViewController(AVCamViewController&, int bType, int dType) {
    dismissCamera();
    std::weak_ptr<RootViewController> weak = weak_from_this();
    // isNoAuto chooses the manual-entry page; otherwise the page is that of a decoded still image
    // of codeType.
    const ResultPageOpener openPage = [weak](const std::string& codeType, const std::string& text, bool isNoAuto) {
        auto self = weak.lock();
        if (!self)
            return;
        self->present(isNoAuto ? ScanResultViewController::fromManualEntry(text)
                               : ScanResultViewController::fromStillImage(text, codeType));
    };
    switch (bType) {
    // bType names the overlay button that was tapped; dType is used only by the help case.
    case OverlayView::kMyTag:
        selectTabBarButton(kMyTab);
        break;
    case OverlayView::kMoreTag:
        selectTabBarButton(kMoreTab);
        break;
    case OverlayView::kInputTag: {
        auto input = std::make_shared<InputViewController>();
        input->openResultPage = openPage;
        present(input);
        break;
    }
    case OverlayView::kDecodeTag: {
        auto decoder = DecodeImageViewController::create();
        decoder->openResultPage = openPage;
        present(decoder);
        // The picker opens after the decoder is presented, so the decoder is already in the chain.
        decoder->openImagePicker();
        break;
    }
    case OverlayView::kHelpTag:
        scanHelp(dType);
        break;
    default:
        break;
    }
}

std::optional<std::string> RootViewController::helpPage(int kind) {
    return HelpViewController::pageFor(kind);
}

void RootViewController::scanHelp(int kind) {
    statusBarHidden = false;
    // A kind with no help page presents nothing.
    if (auto page = helpPage(kind))
        present(std::make_shared<HelpViewController>(*page));
}

void RootViewController::dismissMe(const std::shared_ptr<Screen>& screen) {
    // The match is by pointer, only the first match is removed, and Ui is dismissed once. A screen
    // that is not in the chain closes nothing.
    for (auto it = modalChain.begin(); it != modalChain.end(); ++it) {
        if (*it == screen) {
            modalChain.erase(it);
            env().ui().dismiss();
            break;
        }
    }
    // For example, closing a result page while the scan tab is selected presents a new camera.
    if (tabBarButtonSelect == kScanTab)
        pushAVCamViewController();
}

std::shared_ptr<Screen> RootViewController::lastModalViewController() const {
    return modalChain.empty() ? nullptr : modalChain.back();
}

int64_t RootViewController::receivePush(const std::string& text) {
    // The message is stored before the alert shows, and its id is returned.
    const int64_t id = DeviceToken::saveMsg(text);
    newMessageAlert(text);
    return id;
}

void RootViewController::newMessageAlert(const std::string& text) {
    std::weak_ptr<RootViewController> weak = weak_from_this();
    DeviceToken::showNotice(text, [weak](bool show) {
        auto self = weak.lock();
        // Only a "show" answer, with the root still alive, opens the messages.
        if (show && self)
            self->showNewMessages();
    });
}

void RootViewController::showNewMessages() {
    // On the scan tab the request is ignored, and the camera stays open.
    if (tabBarButtonSelect == kScanTab)
        return;
    dismissAllModalViewController();
    selectTabBarButton(kMyTab);
}

void RootViewController::dismissAllModalViewController() {
    // Screens are closed from the top down, and each camera stops as it leaves.
    while (!modalChain.empty())
        dismissTop();
}

} // namespace morvane
