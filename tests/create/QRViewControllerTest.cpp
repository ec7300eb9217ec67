/*
 * Exercises the screen that shows a generated QR code. Loading renders the content and posts a
 * statistics action, the size selector rescales the picture, and saving, sharing and going back
 * are checked through fakes. The fixture installs a fake UI and a fake HTTP client in the test
 * home and points the pictures folder inside it, so saved files and posted statistics can be read
 * back. RecordingShare stands in for a registered share handler and ScriptedLibrary for the photo
 * library. The library's answer reaches the screen only when the event loop runs, so tests that
 * save call runUntilIdle before checking feedback.
 */
#include "create/QRViewController.h"
#include "PngFixture.h"
#include "bridge/HandleAct.h"
#include "create/QRCodeCreat.h"
#include "platform/FileUtil.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

namespace {

// Counts how often the share handler runs and keeps the host controller and confirm flag of the
// latest run, so tests can check that sharing reached it and with what.
struct RecordingShare : HandleAct {
    int runs = 0;
    HostController* host = nullptr;
    bool confirm = false;
    void performActionWithController(HostController* h, bool shouldConfirm) override {
        ++runs;
        host = h;
        confirm = shouldConfirm;
    }
};

// Records each save as "album:byte count" and answers with the scripted code through the event
// loop, not inline, so the screen's callback runs only once the loop is driven. The answer is
// captured when saveImage is called, so changing it later does not affect a pending save.
struct ScriptedLibrary : PhotoLibrary {
    int answer = 0;
    std::vector<std::string> saved;
    void saveImage(const std::string& png, const std::string& album, std::function<void(int)> done) override {
        saved.push_back(album + ":" + std::to_string(png.size()));
        env().loop().post([done, a = answer] { done(a); });
    }
};

class QRViewControllerTest : public HomeTest {
protected:
    void SetUp() override {
        // Screens built in a test read these facilities from the shared environment, so the fakes
        // are installed before any screen loads.
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        // Default saves then land in the test home, where the save test lists the album folder.
        home.env().preferences().set("settings.picturesDir", (home.dir() / "Pictures").string());
    }
    // The statistics actions posted so far, in order.
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        // Each request's action is the value after "enews=" up to the next '&'. For a body
        // "a=1&enews=40&b=2", "enews=" is found at 4 and '&' at 12, giving substr(10, 2) = "40".
        // When the value comes last, find returns npos and substr runs to the end of the body.
        for (const auto& r : http->requestsTo("/statistic/doings/save.action")) {
            auto at = r.body.find("enews=");
            out.push_back(r.body.substr(at + 6, r.body.find('&', at) - at - 6));
        }
        return out;
    }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    // Tied to the home's event loop, the same loop the tests drive with runUntilIdle.
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

} // namespace

TEST_F(QRViewControllerTest, LoadingPostsTheKindsActionAndShowsTheRenderedCode) {
    // Each known kind maps to its own action number; 45 is not among them.
    const std::vector<std::pair<std::string, std::string>> kinds{{"http", "40"},    {"namecard", "41"}, {"tel", "42"},
                                                                 {"sms", "43"},     {"text", "44"},     {"email", "46"},
                                                                 {"schedule", "47"}};
    for (const auto& [kind, action] : kinds) {
        auto screen = std::make_shared<QRViewController>("Content " + kind, kind);
        screen->viewDidLoad();
        // A second load must not render again or post a second action, so the final list holds
        // each number once.
        screen->viewDidLoad(); // renders and counts once
        ASSERT_TRUE(screen->qrImageView.shown());
        // The shown picture is decoded back to confirm it holds this screen's content, not just
        // that some image appeared.
        EXPECT_EQ(decodeQr(*readPngBytes(screen->qrImageView.png)), "Content " + kind);
    }
    // A kind outside the table still loads but posts no action, so the list below ends at 47.
    auto unknown = std::make_shared<QRViewController>("x", "ticket");
    unknown->viewDidLoad();
    EXPECT_EQ(actions(), (std::vector<std::string>{"40", "41", "42", "43", "44", "46", "47"}));
}

TEST_F(QRViewControllerTest, FailedRenderingShowsNoEarlierPictureAndOffersNothingToSaveOrShare) {
    // Leaves a shared picture behind, so the test can show that a failed render does not fall back
    // to it.
    ASSERT_GT(QRCodeCreat::renderShared("an earlier code"), 0);
    auto share = std::make_shared<RecordingShare>();
    HandleAct::registerWebViewAction(share, "share");
    auto library = std::make_shared<ScriptedLibrary>();

    // The overlong content makes rendering fail and print to stderr; capturing keeps the test
    // output quiet, and the text is discarded.
    testing::internal::CaptureStderr();
    // The zero module count below confirms that 3000 characters did not render.
    auto screen = std::make_shared<QRViewController>(std::string(3000, 'x'), "text", false, library);
    screen->viewDidLoad();
    testing::internal::GetCapturedStderr();

    EXPECT_FALSE(screen->qrImageView.shown());
    EXPECT_EQ(screen->modules, 0);
    ASSERT_TRUE(ui->lastAlert());
    EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
    screen->saveImageToAlbum();
    screen->shareAction();
    // Drains the loop so that a save, had one started, would have answered before the checks.
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(library->saved.empty());
    EXPECT_EQ(share->runs, 0);
}

TEST_F(QRViewControllerTest, SizeSelectorScalesAboutTheSameCentre) {
    QRViewController screen("a", "text");
    screen.viewDidLoad();
    const auto initial = screen.qrImageView.frame;
    // The expected sides are 250 scaled by 230/350 and 120/350, about 164.29 and 85.71, and each
    // frame's centre must match the initial one.
    for (auto [index, side] : std::vector<std::pair<int, double>>{{1, 250.0 * 230 / 350}, {2, 250.0 * 120 / 350}}) {
        screen.segmentedControlChanged(index);
        const auto f = screen.qrImageView.frame;
        EXPECT_DOUBLE_EQ(f.width, side);
        EXPECT_DOUBLE_EQ(f.height, side);
        EXPECT_DOUBLE_EQ(f.x + f.width / 2, initial.x + initial.width / 2);
        EXPECT_DOUBLE_EQ(f.y + f.height / 2, initial.y + initial.height / 2);
    }
    // The initial frame is compared exactly, so going back to 0 must reproduce it without rounding
    // drift.
    screen.segmentedControlChanged(0);
    EXPECT_EQ(screen.qrImageView.frame, initial);
    EXPECT_EQ(screen.segmentedControl, 0);
}

TEST_F(QRViewControllerTest, SavingTwiceAddsTwoPicturesOfThisScreensCode) {
    auto screen = std::make_shared<QRViewController>("mine", "text");
    screen->viewDidLoad();
    // Another rendering replaces the shared file; the screen still saves its own code.
    ASSERT_GT(QRCodeCreat::renderShared("someone else's"), 0);
    screen->saveImageToAlbum();
    screen->saveImageToAlbum();
    home.env().loop().runUntilIdle();

    // Saves go into this album folder under the configured pictures directory.
    const fs::path album = home.dir() / "Pictures" / "Morvane二维码";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(album))
        files.push_back(e.path());
    // Two saves keep two files; the second does not overwrite the first.
    ASSERT_EQ(files.size(), 2u);
    for (const auto& f : files)
        EXPECT_EQ(decodeQr(*readPng(f)), "mine");
    ASSERT_TRUE(screen->feedback);
    EXPECT_EQ(screen->feedback->text, "图片保存成功!");
    EXPECT_EQ(screen->feedback->mark, "correct.png");
    EXPECT_EQ(screen->feedback->seconds, 3.0);
    // There is one toast per save, though feedback keeps only the last.
    EXPECT_EQ(ui->of("toast").size(), 2u);
}

TEST_F(QRViewControllerTest, SaveFailuresTellDeniedAccessApart) {
    // Denied access gets a message pointing to the settings; any other failure code gets the
    // generic retry message.
    const std::vector<std::pair<int, std::string>> cases{
        {PhotoLibrary::kAccessDenied, "请进入“设置->隐私->照片“中打开Morvane二维码的”照片“权限"},
        {-1, "图片保存失败,请稍侯再试〜〜"}};
    for (const auto& [code, message] : cases) {
        auto library = std::make_shared<ScriptedLibrary>();
        library->answer = code;
        auto screen = std::make_shared<QRViewController>("a", "text", false, library);
        screen->viewDidLoad();
        screen->saveImageToAlbum();
        home.env().loop().runUntilIdle();
        // The saved byte count equals the shown picture's, so the library receives this screen's
        // own rendering.
        EXPECT_EQ(library->saved,
                  (std::vector<std::string>{"Morvane二维码:" + std::to_string(screen->qrImageView.png.size())}));
        ASSERT_TRUE(screen->feedback);
        EXPECT_EQ(screen->feedback->text, message);
        EXPECT_EQ(screen->feedback->mark, "wrong.png");
        // Failures show the wrong mark for five seconds, longer than the three-second success
        // toast.
        EXPECT_EQ(screen->feedback->seconds, 5.0);
    }
}

TEST_F(QRViewControllerTest, ADeniedPicturesFolderReportsDeniedAccess) {
    // A folder without write permission; root writes anywhere, but sysfs refuses it too.
    fs::path pictures = home.dir() / "Pictures";
    // Root ignores file permissions, so a read-only folder would not make saving fail. A path
    // under sysfs is used instead, where creating a folder is refused even for root.
    const bool root = ::geteuid() == 0;
    if (root) {
        if (!fs::is_directory("/sys/kernel"))
            GTEST_SKIP() << "no folder refuses root here";
        pictures = "/sys/kernel/morvane-pictures";
    } else {
        fs::create_directories(pictures);
        // With read and execute only, the folder can be listed but nothing can be written into it.
        fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec);
    }
    home.env().preferences().set("settings.picturesDir", pictures.string());
    auto screen = std::make_shared<QRViewController>("a", "text");
    screen->viewDidLoad();
    screen->saveImageToAlbum();
    home.env().loop().runUntilIdle();
    // Write permission is restored so the test home can be removed afterwards.
    if (!root)
        fs::permissions(pictures, fs::perms::owner_all);
    ASSERT_TRUE(screen->feedback);
    // A folder that cannot be written gives the same message as the photo library's denied code.
    EXPECT_EQ(screen->feedback->text, "请进入“设置->隐私->照片“中打开Morvane二维码的”照片“权限");
}

TEST_F(QRViewControllerTest, ShareSendsTheKindsQueryToTheShareHandler) {
    auto share = std::make_shared<RecordingShare>();
    HandleAct::registerWebViewAction(share, "share");
    const std::string image = QRCodeCreat::sharePath().string();
    // Each query carries a body sentence for the kind, the content as url only for http, and the
    // shared picture path; sms has an empty body. http and tel post action 62, email 64 and sms
    // 63.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases{
        {"http", "http://a.example/x", "body=我用Morvane二维码扫到一个网址&url=http://a.example/x&images=" + image,
         "62"},
        {"tel", "TEL:123", "body=我用Morvane二维码扫到一个电话号码&images=" + image, "62"},
        {"email", "mailto:a@b.cn", "body=我用Morvane二维码扫到一个邮箱地址&images=" + image, "64"},
        {"sms", "smsto:123:hi", "body=&images=" + image, "63"},
    };
    for (const auto& [kind, content, query, action] : cases) {
        auto screen = std::make_shared<QRViewController>(content, kind);
        screen->viewDidLoad();
        screen->shareAction();
        EXPECT_EQ(share->query, query);
        EXPECT_EQ(share->host, screen.get());
        // Sharing asks the handler to confirm before acting, with the screen as its host.
        EXPECT_TRUE(share->confirm);
        EXPECT_EQ(actions().back(), action);
    }
    EXPECT_EQ(share->runs, 4);
}

TEST_F(QRViewControllerTest, AnAddressWithSeveralParametersReachesTheShareHandlerWhole) {
    const std::string address = "http://a.example.cn/p?x=1&y=2&amp=3";
    // The address holds '&' and an "amp=" parameter, and the body and image path hold '&' too.
    // Each must come back whole from its key, so shareQuery must keep these characters from
    // splitting the query.
    const std::string query = QRViewController::shareQuery("http", "A & B", address, "/tmp/a&b.png");
    EXPECT_EQ(queryStringForKey(query, "url"), address);
    EXPECT_EQ(queryStringForKey(query, "body"), "A & B");
    EXPECT_EQ(queryStringForKey(query, "images"), "/tmp/a&b.png");
}

TEST_F(QRViewControllerTest, ShareWithoutAHandlerStillCountsAndBackFollowsHowTheScreenCame) {
    QRViewController pushed("a", "text");
    pushed.viewDidLoad();
    // No handler is registered in this test, yet the share action is still posted.
    pushed.shareAction();
    EXPECT_EQ(actions().back(), "62");

    pushed.backAction();
    // The third argument marks the screen as presented modally, so back dismisses it instead of
    // popping.
    QRViewController modal("a", "text", true);
    modal.backAction();
    std::vector<std::string> nav;
    // Only navigation events are kept; their order shows the pushed screen popped and the modal
    // one dismissed.
    for (const auto& e : ui->events)
        if (e.kind == "pop" || e.kind == "dismiss")
            nav.push_back(e.kind);
    EXPECT_EQ(nav, (std::vector<std::string>{"pop", "dismiss"}));
}
