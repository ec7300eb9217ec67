/*
 * Drives the app delegate and root view controller through launch, install, network watching and
 * camera navigation, using a fake UI, launcher, HTTP and camera. SetUp wires in the fakes and
 * replaces the root's camera factory, so each camera the root makes is loaded, shown and kept in
 * cameras. The tests then call the root's delegate methods on those cameras directly instead of
 * delivering frames. Time moves only through pass(), which advances the fake clock and drains the
 * loop, so delays such as the 0.1 s before the camera shows and the network monitor's interval
 * happen only when a test asks.
 */
#include "update/UpdateFixture.h"

#include "ScanComponent/HelpViewController.h"
#include "account/Sync.h"
#include "account/SyncChains.h"
#include "account/Users.h"
#include "app/MorvaneQRAppDelegate.h"
#include "bridge/ScanResultViewController.h"
#include "platform/Launcher.h"
#include "services/ClientVersion.h"
#include "store/CategaryViewController.h"
#include "support/FakeLauncher.h"
#include "support/FakeUi.h"
#include "update/ResourceCache.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// A camera that never delivers a frame: the tests drive the screen's delegate calls.
struct IdleCamera : Camera {
    // start reports success and only sets the flag; the frame callback is dropped, so no scan
    // result ever arrives on its own.
    bool on = false;
    bool start(std::function<void(const CameraFrame&)>, std::string&) override { return on = true; }
    void stop() override { on = false; }
    bool running() const override { return on; }
};
// Drops sounds and vibration, so the camera screen can be built without a feedback device.
struct SilentFeedback : Feedback {
    void playSystemSound(int) override {}
    void vibrate() override {}
};

} // namespace

class RootNavigation : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        home.env().facilities().ui = ui;
        env().facilities().launcher = launcher;
        // The need-update check is answered with 0 for every test here, while each test routes
        // getUpdateInfo with the reply it needs.
        http->route("need-update209.action", answer(200, "0"));
        // Each camera the root asks for goes through viewDidLoad and viewWillAppear as a shown
        // screen would. It is kept so later steps can call the root's delegate methods with it,
        // and cameras.size() counts how many the root created.
        root->makeCamera = [this] {
            auto camera =
                AVCamViewController::create(std::make_shared<IdleCamera>(), std::make_shared<SilentFeedback>());
            camera->viewDidLoad();
            camera->viewWillAppear();
            cameras.push_back(camera);
            return camera;
        };
    }
    // Lets the 0.1 s before the camera shows pass.
    void pass(int64_t ms) {
        home.clock().advance(ms);
        home.env().loop().runUntilIdle();
    }
    // Names of the presented screens, in the order the fake UI recorded them.
    std::vector<std::string> presented() const {
        std::vector<std::string> out;
        for (const auto& e : ui->of("present"))
            out.push_back(e.screen->screenName());
        return out;
    }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<RootViewController> root = RootViewController::create();
    std::vector<std::shared_ptr<AVCamViewController>> cameras;
};

TEST_F(RootNavigation, AFirstLaunchInstallsThenEntersAndASecondEntersAtOnce) {
    http->route("getUpdateInfo.action", answer(200, R"({"result": false})"));
    MorvaneQRAppDelegate first;
    first.rootViewController = root;
    first.didFinishLaunching();
    EXPECT_TRUE(first.installed);
    // _oldVer is empty on a first launch; the second delegate sees the version the first one
    // stored, so it skips the install.
    EXPECT_FALSE(first._oldVer);
    settle();
    // settle lets the install run to the end, so progress reaches 1 before pass(100) lets the
    // camera show.
    EXPECT_DOUBLE_EQ(first.installProgress, 1);
    pass(100);
    EXPECT_EQ(root->tabBarButtonSelect, RootViewController::kScanTab) << "the version check chose the camera";
    EXPECT_EQ(presented(), std::vector<std::string>{"AVCamViewController"});
    EXPECT_TRUE(first.startupReport);
    EXPECT_EQ(first.startupReport->type, Statistics::ActiveUser);
    EXPECT_TRUE(std::filesystem::exists(home.env().paths().documents / "BI.plist")) << "the counter file is in place";

    MorvaneQRAppDelegate second;
    second.didFinishLaunching();
    EXPECT_FALSE(second.installed);
    EXPECT_EQ(second._oldVer, std::string(kAppVersion));

    // An upgrade: the stored version differs, so the install runs again before entering.
    home.env().preferences().set("appversion", "1.0");
    MorvaneQRAppDelegate upgraded;
    upgraded.didFinishLaunching();
    EXPECT_TRUE(upgraded.installed);
    settle();
}

// The watcher hears the status the client starts with and each change after it, once.
TEST_F(RootNavigation, TheNetworkWatcherHearsTheStartingStatusAndEachChange) {
    http->route("getUpdateInfo.action", answer(200, R"({"result": false})"));
    // The watcher reads its status from this preference; 2 is the value the Wi-Fi test below
    // treats as Wi-Fi.
    home.env().preferences().set("settings.network", "2");
    std::vector<int> heard;
    MorvaneQRAppDelegate app;
    app.rootViewController = root;
    app.hooks.networkChanged = [&heard](int status) { heard.push_back(status); };
    app.didFinishLaunching();
    settle();
    // Only the starting status is heard after launch, and the check after one more interval
    // confirms that an unchanged value is not repeated.
    EXPECT_EQ(heard, std::vector<int>{2});
    pass(NetworkMonitor::kIntervalMs);
    EXPECT_EQ(heard, std::vector<int>{2}) << "no change, no notice";
    home.env().preferences().set("settings.network", "0");
    pass(NetworkMonitor::kIntervalMs);
    home.env().preferences().set("settings.network", "2");
    pass(NetworkMonitor::kIntervalMs);
    // Each change is heard once, so going 2 to 0 to 2 gives three entries in all.
    EXPECT_EQ(heard, (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(app._hostReach->currentReachabilityStatus(), 2);
}

// Wi-Fi starts the two sync chains; mobile data starts none; a list screen that loads has
// the watcher look again.
TEST_F(RootNavigation, WiFiStartsTheSyncChainsAndAListScreenLooksAgain) {
    http->route("getUpdateInfo.action", answer(200, R"({"result": false})"));
    http->route(Sync::kHistoryGet, answer(200, "[]"));
    http->route(Sync::kFavourGet, answer(200, "[]"));
    Users::shared().loginUser("7", "IMEI1", "13800000000");
    home.env().preferences().set("settings.network", "1");
    MorvaneQRAppDelegate app;
    app.rootViewController = root;
    app.didFinishLaunching();
    settle();
    // With status 1 no history request is sent; switching to 2 and letting one monitor interval
    // pass starts both chains.
    EXPECT_TRUE(http->requestsTo(Sync::kHistoryGet).empty()) << "no sync on mobile data";
    home.env().preferences().set("settings.network", "2");
    pass(NetworkMonitor::kIntervalMs);
    EXPECT_EQ(http->requestsTo(Sync::kHistoryGet).size(), 1u);
    EXPECT_EQ(http->requestsTo(Sync::kFavourGet).size(), 1u);
    // Both routes answer at once with empty lists, so both chains have finished by the time this
    // check runs.
    EXPECT_FALSE(SyncChains::shared().running());

    auto list = MyHistoryViewController({});
    // Wiring onCheckNetwork to postNetworkStatus makes the list's viewDidLoad have the watcher
    // report again. With Wi-Fi still on, that starts another history sync, hence the count of 2.
    list->onCheckNetwork = MorvaneQRAppDelegate::postNetworkStatus;
    list->viewDidLoad();
    settle();
    EXPECT_EQ(http->requestsTo(Sync::kHistoryGet).size(), 2u);
}

TEST_F(RootNavigation, AForcedUpdateOffersOnlyUpdateAndStaysOffTheCamera) {
    http->route("getUpdateInfo.action",
                answer(200, R"({"result": true, "forceUpdate": true, "tips": "请更新", "url": "https://a.cn/new"})"));
    MorvaneQRAppDelegate app;
    app.rootViewController = root;
    app.didFinishLaunching();
    settle();
    pass(100);
    // A forced update shows an alert with a single button, leaves no tab selected (-1) and
    // presents no screen, even after the 100 ms camera delay.
    ASSERT_TRUE(ui->lastAlert());
    EXPECT_EQ(ui->lastAlert()->buttons, std::vector<std::string>{"更新"});
    EXPECT_EQ(root->tabBarButtonSelect, -1);
    EXPECT_TRUE(presented().empty());
}

TEST_F(RootNavigation, AResultFromTheCameraReturnsToItAndOneFromMyDoesNot) {
    install();
    root->selectTabBarButton(RootViewController::kScanTab);
    // Choosing the scan tab hides the tab bar and shows loading at once; the camera itself is
    // presented only after pass(100).
    EXPECT_TRUE(root->tabBarHidden);
    EXPECT_TRUE(root->loadingShown);
    EXPECT_TRUE(presented().empty()) << "the camera shows 0.1 s later";
    pass(100);
    ASSERT_EQ(cameras.size(), 1u);
    root->avCamViewController(*cameras[0], "qrcode", "http://www.example.com");
    // A decoded result stops decoding on that camera and presents a result page over it.
    EXPECT_FALSE(cameras[0]->decoding);
    auto page = std::dynamic_pointer_cast<ScanResultViewController>(root->lastModalViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(presented(), (std::vector<std::string>{"AVCamViewController", "ScanResultViewController"}));
    // Dismissing a page opened from the camera makes the root create a fresh camera, the second in
    // cameras, and put it on top.
    root->dismissMe(page);
    EXPECT_EQ(cameras.size(), 2u) << "back to a new camera";
    EXPECT_EQ(root->lastModalViewController(), cameras[1]);

    // From "My": the camera's button goes to tab 0, and a page closed there stays closed.
    root->avCamViewController(*cameras[1], OverlayView::kMyTag, 4);
    // The My tag with mode 4 selects the My tab and shows the tab bar again; a result page
    // dismissed there leaves nothing on top and creates no camera.
    EXPECT_EQ(root->tabBarButtonSelect, RootViewController::kMyTab);
    EXPECT_EQ(root->tabScreen, "MyViewController");
    EXPECT_FALSE(root->tabBarHidden);
    auto reopened = ScanResultViewController::fromCameraScan("tel:10086", "qrcode");
    // Pushed into modalChain directly, so dismissMe sees a page that was not opened from a camera.
    root->modalChain.push_back(reopened);
    root->dismissMe(reopened);
    EXPECT_EQ(cameras.size(), 2u);
    EXPECT_FALSE(root->lastModalViewController());
}

TEST_F(RootNavigation, CameraButtonsOpenTheirScreensAndHelpPages) {
    install();
    root->selectTabBarButton(RootViewController::kScanTab);
    pass(100);
    struct Row {
        int tag;
        int mode;
        std::string screen; // on top afterwards ("" none)
    };
    // Each row starts from an empty modal chain and a new camera. Help mode 4 has no page, so
    // nothing stays on top.
    const std::vector<Row> rows{
        {OverlayView::kInputTag, 4, "InputViewController"},
        {OverlayView::kDecodeTag, 3, "DecodeImageViewController"},
        {OverlayView::kHelpTag, 1, "HelpViewController"},
        {OverlayView::kHelpTag, 2, "HelpViewController"},
        {OverlayView::kHelpTag, 4, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tag);
        root->dismissAllModalViewController();
        root->pushAVCamViewController();
        root->avCamViewController(*cameras.back(), r.tag, r.mode);
        auto top = root->lastModalViewController();
        EXPECT_EQ(top ? top->screenName() : "", r.screen);
    }
    // helpPage maps modes 1 and 2 to files under the resource root and returns nothing for mode 3.
    EXPECT_EQ(RootViewController::helpPage(1),
              "file://" + (ResourceCache::resourceRoot("") / "H_01_help.html").string());
    EXPECT_EQ(RootViewController::helpPage(2), "file://" + (ResourceCache::resourceRoot("") / "02_help.html").string());
    EXPECT_FALSE(RootViewController::helpPage(3));
    root->dismissAllModalViewController();
    EXPECT_FALSE(root->lastModalViewController());
}
