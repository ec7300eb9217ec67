/*
 * Tests the scanning screen, AVCamViewController with its OverlayView, against fakes: a camera the
 * test hands frames to, a feedback recorder, a delegate listener and a partner lookup that always
 * fails. Each test opens the screen through open(), which may store a scan mode first, then
 * creates, loads and shows the controller. Frames go in through feed(), which also runs the loop
 * until idle so work the screen posts has finished before the checks. The tests cover choosing and
 * storing the mode, image recognition sending one frame per shot, result prefixes, sound and
 * vibration settings and the repair of their file, tap focus, point-of-interest arithmetic, the
 * locked-focus timer, and button and torch routing.
 */
#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/CodeFixtures.h"
#include "ScanComponent/HcodeFixture.h"
#include "platform/FileUtil.h"
#include "platform/PropertyList.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// A camera driven by the test: it records what the screen asks of it; frames are handed
// in with feed().
struct FakeCamera : Camera {
    // The callback the screen hands to start(); feed() passes frames to it.
    std::function<void(const CameraFrame&)> onFrame;
    bool on = false;
    int starts = 0;
    // Answers both focus-support queries; true by default so a tap reaches the focus calls.
    bool focusable = true;
    // When set, the lock fills in "Busy" and "in use" and fails; a test expects these as the
    // alert's title and message.
    bool lockRefused = false;
    // Lock, point, mode and unlock, in the order they came; tests compare the whole list.
    std::vector<std::string> calls;
    bool torch = false;

    bool start(std::function<void(const CameraFrame&)> f, std::string&) override {
        onFrame = std::move(f);
        on = true;
        ++starts;
        return true;
    }
    void stop() override { on = false; }
    bool running() const override { return on; }
    bool isFocusPointOfInterestSupported() const override { return focusable; }
    bool isFocusModeSupported(FocusMode) const override { return focusable; }
    bool lockForConfiguration(std::string& description, std::string& reason) override {
        if (lockRefused) {
            description = "Busy";
            reason = "in use";
        }
        calls.push_back("lock");
        return !lockRefused;
    }
    void unlockForConfiguration() override { calls.push_back("unlock"); }
    void setFocusPointOfInterest(PointF p) override {
        // Each coordinate keeps the first four characters of std::to_string: 0.5 becomes
        // "0.500000" and then "0.50", so the centre reads "point 0.50,0.50".
        calls.push_back("point " + std::to_string(p.x).substr(0, 4) + "," + std::to_string(p.y).substr(0, 4));
    }
    void setFocusMode(FocusMode m) override {
        // Any mode other than AutoFocus or Locked is recorded as "continuous".
        calls.push_back(m == FocusMode::AutoFocus ? "auto" : m == FocusMode::Locked ? "locked" : "continuous");
    }
    bool hasTorch() const override { return true; }
    void setTorch(bool o) override { torch = o; }
    bool torchOn() const override { return torch; }
    // A frame reaches the screen only while the camera runs.
    void feed(const CameraFrame& frame) {
        if (on && onFrame)
            onFrame(frame);
    }
};

struct FakeFeedback : Feedback {
    std::vector<std::string> played;
    // The sound id is kept so the feedback test can expect 1052.
    void playSystemSound(int id) override { played.push_back("sound " + std::to_string(id)); }
    void vibrate() override { played.push_back("vibrate"); }
};

struct Listener : AVCamViewControllerDelegate {
    std::vector<std::pair<std::string, std::string>> codes;
    std::vector<std::pair<int, int>> buttons;
    // Decoded codes arrive here as (type, result); button presses come through the overload below
    // as (button, mode).
    void avCamViewController(AVCamViewController&, const std::string& type, const std::string& result) override {
        codes.emplace_back(type, result);
    }
    void avCamViewController(AVCamViewController&, int bType, int dType) override {
        buttons.emplace_back(bType, dType);
    }
};

// Reports every frame it is given as a failed recognition, as an unreachable partner would.
struct FailingPartner : PartnerLookup {
    int sent = 0;
    // The count rises at once, but the error is posted and so reaches the screen only when the
    // loop runs; a delegate that is gone by then hears nothing.
    void sendWithImageData(std::vector<uint8_t>, std::weak_ptr<PartnerLookupDelegate> delegate) override {
        ++sent;
        env().loop().post([delegate] {
            if (auto d = delegate.lock())
                d->shangjieError();
        });
    }
    void contentForIdentifier(const std::string&, std::function<void(std::optional<PartnerContent>)> done) override {
        done(std::nullopt);
    }
};

class CameraScreen : public HomeTest {
protected:
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
    std::shared_ptr<FakeFeedback> feedback = std::make_shared<FakeFeedback>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<FailingPartner> partner = std::make_shared<FailingPartner>();
    std::shared_ptr<AVCamViewController> screen;

    // The fake UI and partner go into the facilities before any screen is created.
    void SetUp() override {
        home.env().facilities().ui = ui;
        env().facilities().partnerLookup = partner;
    }
    // Opens the screen with the stored mode (or `mode` stored first).
    void open(std::optional<int> mode = std::nullopt) {
        // Stored before create() so the new screen starts in this mode.
        if (mode) {
            home.env().preferences().set(OverlayView::kScanTypeKey, *mode);
        }
        screen = AVCamViewController::create(camera, feedback);
        screen->delegate = listener;
        screen->viewDidLoad();
        // A failed ASSERT here ends only open(); the test body goes on.
        ASSERT_TRUE(screen->viewWillAppear());
    }
    void feed(const CameraFrame& frame) {
        camera->feed(frame);
        // Lets the decoding, delegate calls and partner replies that a frame sets off finish
        // before the test looks.
        home.env().loop().runUntilIdle();
    }
    void setFeedback(bool ring, bool vibrate) {
        // Writes both keys into the setup file in the documents folder, where feedbackSettings()
        // reads them.
        ASSERT_TRUE(
            writePropertyList(home.env().paths().documents / AVCamViewController::kSetupPlist,
                              {{AVCamViewController::kRingKey, ring}, {AVCamViewController::kVibrateKey, vibrate}}));
    }
    // The text is encoded, rendered, and its grey pixels copied into a Grey8 Image of the same
    // size for frameWith().
    static CameraFrame hcodeFrame(const std::string& text) {
        auto matrix = hcode::HcodeWriter::encode(text);
        const hcode::GreyImage code = hcode::HcodeWriter::render(*matrix, 6);
        Image picture = Image::make(code.width, code.height, PixelFormat::Grey8);
        picture.pixels = code.pixels;
        return frameWith(picture);
    }
};

} // namespace

TEST_F(CameraScreen, FirstStartOpensInQrModeAndStoresIt) {
    ASSERT_FALSE(home.env().preferences().contains(OverlayView::kScanTypeKey));
    open();
    // With nothing stored, the screen falls to mode 4, the QR mode, and stores it.
    EXPECT_EQ(screen->videoPreviewView->scanType, 4);
    EXPECT_EQ(home.env().preferences().getInt(OverlayView::kScanTypeKey), 4);
    EXPECT_TRUE(screen->videoPreviewView->qrSelected);
    EXPECT_EQ(screen->videoPreviewView->tishiImage, "scan_qr.png");
    EXPECT_TRUE(screen->decoding);
}

TEST_F(CameraScreen, ChoosingTheActiveModeChangesNothingAndAnotherIsStored) {
    open(3);
    OverlayView& overlay = *screen->videoPreviewView;
    // In mode 3, the barcode tag picks the mode already active, so nothing fades.
    overlay.switchQRorOne(OverlayView::kBarcodeTag);
    EXPECT_EQ(overlay.fades, 0);
    overlay.chooseMenuEntry(0); // the hidden reserved entry cannot be chosen
    EXPECT_EQ(overlay.scanType, 3);
    // Another entry fades once and stores its mode.
    overlay.chooseMenuEntry(1);
    EXPECT_EQ(overlay.fades, 1);
    EXPECT_EQ(home.env().preferences().getInt(OverlayView::kScanTypeKey), 1);
    EXPECT_TRUE(overlay.helpVisible);
    EXPECT_TRUE(overlay.hintRedFrame);
    EXPECT_FALSE(overlay.shotVisible);
}

TEST_F(CameraScreen, ImageRecognitionSendsNoFrameBeforeTheShotAndOnePerShot) {
    home.env().preferences().set("settings.network", "1"); // mobile data: the warning shows
    open(2);
    ASSERT_EQ(ui->of("alert").size(), 1u);
    EXPECT_EQ(ui->of("alert")[0].message, "“图像识别”在非WIFI环境下会产生大量流量，请谨慎操作！");
    EXPECT_TRUE(screen->tapAreaHidden);
    const CameraFrame frame = frameWith(qrPicture("a picture"));
    feed(frame);
    EXPECT_EQ(partner->sent, 0);

    OverlayView& overlay = *screen->videoPreviewView;
    overlay.clickBtn(OverlayView::kShotTag);
    ASSERT_EQ(ui->of("progress").size(), 1u);
    EXPECT_EQ(ui->of("progress")[0].title, "正在进行图像识别,请稍等...");
    // No loop run here: the shot's frame is taken, but the partner is not called until the loop
    // runs, so the second press comes during the shot.
    camera->feed(frame); // the shot's frame: the camera stops behind it
    EXPECT_FALSE(camera->on);
    overlay.clickBtn(OverlayView::kShotTag); // pressed again during the shot: nothing
    home.env().loop().runUntilIdle();
    // One send, whatever the second press did.
    EXPECT_EQ(partner->sent, 1);

    // The failure alerts; the camera runs again, but nothing is sent until the next press.
    EXPECT_EQ(ui->lastAlert()->message, "没有识别出结果,请重新尝试!");
    EXPECT_TRUE(camera->on);
    feed(frame);
    feed(frame);
    // After the failure, frames are not sent until the shot button is pressed again.
    EXPECT_EQ(partner->sent, 1);
    overlay.clickBtn(OverlayView::kShotTag);
    feed(frame);
    EXPECT_EQ(partner->sent, 2);
}

TEST_F(CameraScreen, AnHcodeCarriesItsPrefixAndAQrCodeDoesNot) {
    open(1);
    feed(hcodeFrame("H-code 123"));
    ASSERT_EQ(listener->codes.size(), 1u);
    // The space of "H-code 123" is gone and the Hcode prefix is added.
    EXPECT_EQ(listener->codes[0].second, "H*CPC*H-code123");
    // Decoding stops after a result, which is why the next frame adds nothing.
    EXPECT_FALSE(screen->decoding);
    feed(hcodeFrame("again")); // nothing after a result
    EXPECT_EQ(listener->codes.size(), 1u);
    // The first screen lets go of the shared camera before a second one is opened on it.
    screen->viewWillDisappear(); // dismissed by its owner

    auto second = AVCamViewController::create(camera, feedback);
    second->delegate = listener;
    second->viewDidLoad();
    // Switched to QR before it appears; the result below comes as "qrcode" with no prefix.
    second->videoPreviewView->switchQRorOne(OverlayView::kQrTag);
    ASSERT_TRUE(second->viewWillAppear());
    feed(frameWith(qrPicture("plain QR")));
    ASSERT_EQ(listener->codes.size(), 2u);
    EXPECT_EQ(listener->codes[1], (std::pair<std::string, std::string>{"qrcode", "plain QR"}));
}

TEST_F(CameraScreen, FeedbackFollowsBothSettings) {
    const std::vector<std::tuple<bool, bool, std::vector<std::string>>> cases{
        {false, false, {}},
        {true, false, {"sound 1052"}},
        {false, true, {"vibrate"}},
        {true, true, {"sound 1052", "vibrate"}},
    };
    for (const auto& [ring, vibrate, expected] : cases) {
        setFeedback(ring, vibrate);
        // The same feedback object serves every round, so earlier sounds are cleared.
        feedback->played.clear();
        open(4);
        feed(frameWith(qrPicture("feedback")));
        EXPECT_EQ(feedback->played, expected) << ring << vibrate;
        screen->viewWillDisappear();
    }
}

// A missing settings file is made from the shipped one; an empty or unreadable one (left
// by a first start on a full disk) is replaced by it rather than read as "all off".
TEST_F(CameraScreen, TheShippedSettingsReplaceAMissingEmptyOrUnreadableFile) {
    const auto file = home.env().paths().documents / AVCamViewController::kSetupPlist;
    ASSERT_FALSE(std::filesystem::exists(file));
    // A missing file (nothing written), an empty file and a truncated property list.
    for (const std::optional<std::string>& bytes : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                    std::optional<std::string>{"<plist><dict><key>"}}) {
        if (bytes) {
            ASSERT_TRUE(writeFileAtomic(file, *bytes));
        }
        const auto settings = AVCamViewController::feedbackSettings();
        EXPECT_TRUE(settings.ring) << bytes.value_or("(missing)");
        EXPECT_TRUE(settings.vibrate) << bytes.value_or("(missing)");
        const auto repaired = readPropertyList(file);
        ASSERT_TRUE(repaired && repaired->is_object()) << bytes.value_or("(missing)");
        // Each time, the file is rewritten with the ring setting on.
        EXPECT_EQ(repaired->value(AVCamViewController::kRingKey, false), true);
    }
}

TEST_F(CameraScreen, TapsFocusExceptInImageRecognition) {
    open(4);
    screen->singleTap(160, 240);
    // A tap at 160,240 maps to the centre, as in the point-of-interest test's first row, and the
    // lock is released after the mode is set.
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"lock", "point 0.50,0.50", "auto", "unlock"}));
    EXPECT_TRUE(screen->isFocusing);
    EXPECT_FALSE(screen->focusView.hidden);
    EXPECT_DOUBLE_EQ(screen->focusView.side, 60);
    // After 700 ms the focus square hides and focusing ends.
    home.clock().advance(700);
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(screen->focusView.hidden);
    EXPECT_FALSE(screen->isFocusing);

    camera->calls.clear();
    camera->lockRefused = true;
    // When the lock is refused, the camera's description and reason are shown and focusing never
    // starts.
    screen->singleTap(10, 10);
    EXPECT_EQ(ui->lastAlert()->title, "Busy");
    EXPECT_EQ(ui->lastAlert()->message, "in use");
    EXPECT_FALSE(screen->isFocusing);

    camera->calls.clear();
    camera->lockRefused = false;
    // Entry 2 is image recognition, whose tap area is hidden, so taps are ignored.
    screen->videoPreviewView->chooseMenuEntry(2);
    screen->singleTap(160, 240);
    EXPECT_TRUE(camera->calls.empty()) << "no focus while the tap area is hidden";
}

TEST_F(CameraScreen, PointOfInterestForAspectFillPreview) {
    struct Row {
        double x, y, w, h, px, py;
    };
    // Each row is a tap (x, y) in a view (w, h) and the expected point. The view's y gives the
    // point's x, and its x gives the point's y counted from the far side. In the second row the
    // cropped extent is 360 (480·3/4), so x 0 gives 1 − 20/360 ≈ 0.944. In the third it is 1066.67
    // (800·4/3), so y 100 gives (100 + 293.33)/1066.67 ≈ 0.369.
    const std::vector<Row> rows{
        {160, 240, 320, 480, 0.5, 0.5}, // 320/480 < 480/640: the view is narrower than the frame
        {0, 0, 320, 480, 0, 1 - (0 + (360 - 320) / 2.0) / 360},
        {400, 100, 800, 480, (100 + (1066.0 + 2.0 / 3 - 480) / 2) / (1066.0 + 2.0 / 3), 0.5}, // a wide view
    };
    for (const auto& r : rows) {
        const auto p = AVCamViewController::pointOfInterest(r.x, r.y, r.w, r.h);
        EXPECT_NEAR(p.x, r.px, 1e-9);
        EXPECT_NEAR(p.y, r.py, 1e-9);
    }
}

TEST_F(CameraScreen, LockedFocusReturnsToContinuousAfterFiveSeconds) {
    open(4);
    camera->focusModeChanged(Camera::FocusMode::Locked);
    // While a return is waiting, a second Locked report schedules no other.
    camera->focusModeChanged(Camera::FocusMode::Locked); // already waiting: one return only
    EXPECT_TRUE(screen->isWaiting);
    home.clock().advance(4999);
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(camera->calls.empty());
    // At exactly 5000 ms focus goes back to the centre in continuous mode.
    home.clock().advance(1);
    home.env().loop().runUntilIdle();
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"lock", "point 0.50,0.50", "continuous", "unlock"}));
    // The camera reporting continuous focus ends the wait.
    camera->focusModeChanged(Camera::FocusMode::ContinuousAutoFocus);
    EXPECT_FALSE(screen->isWaiting);
}

TEST_F(CameraScreen, ButtonsGoToTheDelegateWithTheModeAndTheTorchToggles) {
    open(3);
    OverlayView& overlay = *screen->videoPreviewView;
    for (int tag : {OverlayView::kMyTag, OverlayView::kMoreTag, OverlayView::kInputTag, OverlayView::kDecodeTag,
                    OverlayView::kHelpTag})
        overlay.clickBtn(tag);
    // Each button reaches the delegate with its code and the current mode, 3.
    EXPECT_EQ(listener->buttons,
              (std::vector<std::pair<int, int>>{{1001, 3}, {1002, 3}, {1003, 3}, {1004, 3}, {1006, 3}}));
    EXPECT_EQ(overlay.torchPicture, "openlight.png");
    // The torch switches the camera and swaps the button picture; the delegate hears nothing of
    // it.
    overlay.clickBtn(OverlayView::kTorchTag);
    EXPECT_TRUE(camera->torch);
    EXPECT_EQ(overlay.torchPicture, "closelight.png");
    overlay.clickBtn(OverlayView::kTorchTag);
    EXPECT_FALSE(camera->torch);
    EXPECT_EQ(overlay.torchPicture, "openlight.png");
    EXPECT_EQ(listener->buttons.size(), 5u) << "the torch is the screen's own";
}

} // namespace morvane::test
