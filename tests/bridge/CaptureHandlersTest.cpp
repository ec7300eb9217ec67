/*
 * Tests the web page commands that capture input (scan, photo, audio and sound). Each test sends
 * command URLs through WebViewAction to a FakeHost, then checks the scripts the host runs, the
 * fake UI events and the uploads FakeHttp receives. CaptureHandlerTest installs fakes for HTTP,
 * feedback and the picture picker, and each group's fixture adds its own device: a FakeCamera, a
 * fixed picture, or a WavFileAudio reading a generated WAV file. run() drains the loop after each
 * command, so uploads and UI steps finish before the checks. Handlers are looked up by command
 * name with HandleAct::handlerFor, which lets a test reach the screen the last command opened.
 */
#include "ScanComponent/HandleScan.h"
#include "ScanComponent/HandleScanOverlayView.h"
#include "app/Launch.h"
#include "bridge/HandleAudio.h"
#include "bridge/HandlePhoto.h"
#include "bridge/WebViewAction.h"
#include "platform/Camera.h"
#include "platform/DiskFault.h"
#include "platform/Feedback.h"
#include "platform/FileUtil.h"
#include "platform/PicturePicker.h"
#include "platform/linux/LinuxFacilities.h"
#include "platform/linux/WavFileAudio.h"
#include "services/MorvaneQRAPP.h"
#include "support/BridgeFixture.h"
#include "support/FakeHttp.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// start reports success without ever calling the frame callback, so a scan arrives only when a
// test calls the delegate method itself.
class FakeCamera : public Camera {
public:
    bool start(std::function<void(const CameraFrame&)>, std::string&) override { return running_ = true; }
    void stop() override { running_ = false; }
    bool running() const override { return running_; }

private:
    bool running_ = false;
};

// Records each call as text, "sound <id>" or "vibrate", so the sound test can compare the exact
// order.
class FakeFeedback : public Feedback {
public:
    std::vector<std::string> played;
    void playSystemSound(int id) override { played.push_back("sound " + std::to_string(id)); }
    void vibrate() override { played.push_back("vibrate"); }
};

// Answers every pick synchronously with whatever picture holds, or with nothing when it is empty,
// and records the source asked for.
class FakePicker : public PicturePicker {
public:
    std::optional<Image> picture;
    std::vector<Source> asked;
    void pick(Source source, bool, std::function<void(std::optional<Image>)> done) override {
        asked.push_back(source);
        done(picture);
    }
};

// A 16-bit stereo WAV of `seconds` at 44100 Hz, a quiet square wave.
std::string wav(double seconds) {
    // frames is truncated, so 1.5 s gives 66150 frames. Each frame holds two 16-bit samples, or 4
    // bytes, so data is 264600 bytes for that length.
    const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
    const uint32_t data = frames * 4;
    // The four dots reserve the RIFF size, which is written at the end once the total length is
    // known.
    std::string b = "RIFF....WAVEfmt ";
    auto put32 = [&b](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&b](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    // The fmt chunk holds size 16, PCM format 1, 2 channels, 44100 Hz, a byte rate of 44100*4,
    // block align 4 and 16 bits per sample.
    put32(16), put16(1), put16(2), put32(44100), put32(44100 * 4), put16(4), put16(16);
    b += "data";
    put32(data);
    // Writes one sample per channel per frame, switching between +3277 and -3277 every 100 samples
    // (50 frames). 3277 is about a tenth of 32767, so average and peak both sit near -20 dB, as
    // the readWave test expects.
    for (uint32_t i = 0; i < frames * 2; ++i)
        put16(static_cast<uint16_t>((i / 100) % 2 ? 3277 : -3277));
    // The RIFF size counts everything after its own eight bytes of tag and size field.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

class CaptureHandlerTest : public BridgeTest {
protected:
    CaptureHandlerTest() {
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        env().facilities().feedback = feedback;
        env().facilities().picturePicker = picker;
    }
    // Runs the command from the host's page and drains the loop, so queued UI and network steps
    // have finished before the caller checks.
    void run(const std::string& url) {
        WebViewAction(host.get()).doAction(url);
        home.env().loop().runUntilIdle();
    }
    // Alerts as title/message strings, the form the tests compare against.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& e : ui->of("alert"))
            out.push_back(e.title + "/" + e.message);
        return out;
    }
    static std::string field(const HttpRequest& r, const std::string& name) {
        for (const auto& p : r.multipart)
            if (p.name == name)
                return p.data;
        return "<none>";
    }
    std::shared_ptr<FakeHttp> http;
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeFeedback> feedback = std::make_shared<FakeFeedback>();
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
};

// ---- scan

class ScanTest : public CaptureHandlerTest {
protected:
    // The client depth registers the command handlers, which handlerFor needs, without launching
    // the application.
    ScanTest() {
        launch(LaunchDepth::Client);
        env().facilities().camera = camera;
    }
    std::shared_ptr<HandleScan> handler() {
        return std::dynamic_pointer_cast<HandleScan>(HandleAct::handlerFor("scan"));
    }
    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
};

TEST_F(ScanTest, OpensTheReducedCameraAndGivesThePageTheTextQuoted) {
    // Each text must reach the page as a single-quoted string: quotes, backslashes and newlines
    // are escaped, and "</" becomes "<\/". An input that already holds "<\/" only has its
    // backslash doubled.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"6901234567892", "cb('6901234567892');"},
        {"it's <\\/b>\nnext", "cb('it\\'s <\\\\/b>\\nnext');"},
        {"a</script>b", "cb('a<\\/script>b');"},
    };
    for (const auto& [text, script] : cases) {
        host->scripts.clear();
        run("http://client[scan]jscallback[cb]");
        auto scanner = handler()->scanner();
        ASSERT_TRUE(scanner);
        // The handler's scanner is the reduced screen: isFromHandle is set and the overlay hides
        // the decode, input and My buttons.
        EXPECT_TRUE(scanner->isFromHandle);
        EXPECT_TRUE(camera->running());
        auto* overlay = dynamic_cast<HandleScanOverlayView*>(scanner->videoPreviewView.get());
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->decodeButtonHidden && overlay->inputButtonHidden && overlay->myButtonHidden);
        EXPECT_EQ(overlay->torchTitle, "开灯");
        overlay->clickBtn(OverlayView::kTorchTag);
        EXPECT_EQ(overlay->torchTitle, "关灯");
        EXPECT_EQ(ui->events.back().kind, "present");
        // A scan closes the screen, stops the camera and sends exactly one callback script with
        // the text.
        handler()->avCamViewController(*scanner, "qrcode", text);
        EXPECT_FALSE(handler()->scanner());
        EXPECT_FALSE(camera->running());
        EXPECT_EQ(ui->events.back().kind, "dismiss");
        EXPECT_EQ(host->scripts, std::vector<std::string>{script}) << text;
    }
}

TEST_F(ScanTest, CancelAndMissingCallbackOrCameraEndWithoutACall) {
    run("http://client[scan]jscallback[cb]");
    // Cancel dismisses the screen without running any script.
    handler()->scanner()->videoPreviewView->clickBtn(OverlayView::kCancelTag);
    EXPECT_FALSE(handler()->scanner());
    EXPECT_EQ(ui->of("dismiss").size(), 1u);

    // Without a jscallback, a scan still closes the screen but runs no script.
    run("http://client[scan]");
    handler()->avCamViewController(*handler()->scanner(), "qrcode", "x");
    EXPECT_TRUE(host->scripts.empty());

    // No camera: the screen opens and closes at once.
    env().facilities().camera = linuxFacilities(env().paths(), env().loop()).camera;
    run("http://client[scan]jscallback[cb]");
    EXPECT_FALSE(handler()->scanner());
    EXPECT_EQ(ui->of("present").size(), 3u);
    EXPECT_EQ(ui->of("dismiss").size(), 3u);
    EXPECT_TRUE(host->scripts.empty());
}

TEST_F(ScanTest, ClosingTheHelpOpensTheCameraAgainForTheSamePage) {
    // Modes 1, 2 and 4 each open help; mode 4 has no page, so its help screen opens with an empty
    // page.
    for (int mode : {1, 2, 4}) {
        ui->events.clear();
        run("http://client[scan]jscallback[cb]");
        handler()->avCamViewController(*handler()->scanner(), OverlayView::kHelpTag, mode);
        auto help = std::dynamic_pointer_cast<HelpViewController>(ui->of("present").back().screen);
        ASSERT_TRUE(help);
        EXPECT_EQ(help->page, HelpViewController::pageFor(mode).value_or("")) << mode;
        EXPECT_EQ(help->page.empty(), mode == 4);
        // Closing help brings back the same scanner with its callback, so the next scan still
        // calls cb.
        EXPECT_TRUE(help->close());
        ASSERT_TRUE(handler()->scanner());
        EXPECT_EQ(ui->of("present").back().screen, handler()->scanner());
        host->scripts.clear();
        handler()->avCamViewController(*handler()->scanner(), "qrcode", "again");
        EXPECT_EQ(host->scripts, std::vector<std::string>{"cb('again');"});
    }
    EXPECT_NE(HelpViewController::pageFor(2).value_or("").find("wap_res/02_help.html"), std::string::npos);
}

// ---- photo

class PhotoTest : public CaptureHandlerTest {
protected:
    // Every photo test starts with a 40x30 BGRA picture for the picker to return.
    PhotoTest() { picker->picture = Image::make(40, 30, PixelFormat::BGRA32, 200); }
};

TEST_F(PhotoTest, UploadsThePictureAndAnswersThePageOrTheUser) {
    struct Case {
        std::string choice;
        bool pictureChosen;
        std::string url;
        HttpResponse reply;
        std::vector<std::string> scripts;
        std::vector<std::string> alerts;
    };
    // Each row gives the sheet button tapped, whether the picker returns a picture, the command
    // URL, the upload reply, and the scripts and alerts expected. A JSON reply goes to the
    // callback with its quote escaped, or to a success alert when there is no callback. A non-JSON
    // body gives one failure alert, while no answer or an error status gives the other.
    const std::vector<Case> cases = {
        {"拍照",
         true,
         "http://client[photo]jscallback[up]",
         replyWith("{\"id\":\"it's\"}"),
         {"up('{\"id\":\"it\\'s\"}');"},
         {}},
        {"从相册选择", true, "http://client[photo]", replyWith("{\"id\":1}"), {}, {"温馨提示/图片上传成功!"}},
        {"拍照", true, "http://client[photo]jscallback[up]", replyWith("OK"), {}, {"温馨提示/图片上传失败!"}},
        {"拍照",
         true,
         "http://client[photo]jscallback[up]",
         replyWith("", 0),
         {},
         {"温馨提示/图片上传失败,请重新上传!"}},
        {"拍照",
         true,
         "http://client[photo]jscallback[up]",
         replyWith("{\"error\":\"too big\"}", 413),
         {},
         {"温馨提示/图片上传失败,请重新上传!"}},
        {"取消", false, "http://client[photo]jscallback[up]", replyWith("{}"), {}, {}},
        {"拍照", false, "http://client[photo]jscallback[up]", replyWith("{}"), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice + " " + c.url + " " + c.reply.body);
        // Each case gets its own home, UI and HTTP, so events and requests from earlier cases are
        // not counted.
        TestHome fresh;
        auto ui2 = std::make_shared<FakeUi>();
        fresh.env().facilities().ui = ui2;
        auto http2 = std::make_shared<FakeHttp>(fresh.env().loop());
        fresh.env().facilities().http = http2;
        auto picker2 = std::make_shared<FakePicker>();
        if (c.pictureChosen)
            picker2->picture = picker->picture;
        env().facilities().picturePicker = picker2;
        http2->route("/res/uploadApi.action", c.reply);
        auto page = std::make_shared<FakeHost>();
        ui2->answer(c.choice);
        WebViewAction(page.get()).doAction(c.url);
        fresh.env().loop().runUntilIdle();

        EXPECT_EQ(ui2->of("sheet").at(0).buttons, (std::vector<std::string>{"取消", "拍照", "从相册选择"}));
        EXPECT_EQ(picker2->asked.size(), c.choice == "取消" ? 0u : 1u);
        // A request, a progress display and its hiding happen only when a source was chosen and
        // the picker returned a picture; cancelling never opens the picker.
        const bool sent = c.choice != "取消" && c.pictureChosen;
        EXPECT_EQ(http2->requests().size(), sent ? 1u : 0u);
        EXPECT_EQ(ui2->of("progress").size(), sent ? 1u : 0u);
        EXPECT_EQ(ui2->of("hideProgress").size(), sent ? 1u : 0u);
        EXPECT_EQ(page->scripts, c.scripts);
        std::vector<std::string> shown;
        for (const auto& e : ui2->of("alert"))
            shown.push_back(e.title + "/" + e.message);
        EXPECT_EQ(shown, c.alerts);
    }
}

TEST_F(PhotoTest, TheFormCarriesTheFieldsAndThePictureFile) {
    http->route("/res/uploadApi.action", replyWith("{}"));
    ui->answer("从相册选择");
    run("http://client[photo]jscallback[up]");
    // Choosing the album button asks the picker for the photo library.
    EXPECT_EQ(picker->asked, std::vector<PicturePicker::Source>{PicturePicker::Source::PhotoLibrary});
    ASSERT_EQ(http->requests().size(), 1u);
    const HttpRequest r = http->requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, home.env().settings().get("uploadServer") + "/res/uploadApi.action");
    // Photo uploads carry pId 10 and tId 1; the audio upload uses tId 2.
    EXPECT_EQ(field(r, "pId"), "10");
    EXPECT_EQ(field(r, "tId"), "1");
    EXPECT_EQ(field(r, "uId"), MorvaneQRAPP::guid());
    const auto& file = r.multipart.back();
    EXPECT_EQ(file.name, "uploadfile");
    EXPECT_EQ(file.filename, "uploadphoto.png");
    EXPECT_EQ(file.contentType, "image/png");
    // The PNG is written to documents as uploadphoto.png, and those same bytes are sent.
    EXPECT_EQ(readFile(home.env().paths().documents / "uploadphoto.png"), file.data);
    auto sent = imaging::decode(file.data);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.image->width, 40);
    EXPECT_EQ(ui->of("progress").at(0).title, "正在上传...");
}

TEST_F(PhotoTest, TheTallScreenDropsTheFirstRowAndColumn) {
    // At 640x1136 the sent picture loses one row and one column, so 40x30 becomes 39x29.
    home.env().preferences().set("settings.resolution", "640x1136");
    http->route("/res/uploadApi.action", replyWith("{}"));
    ui->answer("拍照");
    run("http://client[photo]");
    ASSERT_EQ(picker->asked, std::vector<PicturePicker::Source>{PicturePicker::Source::Camera});
    auto sent = imaging::decode(http->requests().at(0).multipart.back().data);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.image->width, 39);
    EXPECT_EQ(sent.image->height, 29);
}

// ---- audio

class AudioTest : public CaptureHandlerTest {
protected:
    AudioTest() {
        // WavFileAudio plays back this three-second file as the recording; the file sits in its
        // own temporary directory, which the destructor removes.
        recording = makeTempDir("morvane-wav") / "voice.wav";
        writeFileAtomic(recording, wav(3));
        env().facilities().audio = std::make_shared<WavFileAudio>(home.env().loop(), recording);
    }
    ~AudioTest() override { std::filesystem::remove_all(recording.parent_path()); }
    std::shared_ptr<AudioView> open(const std::string& url = "http://client[audio]jscallback[heard]") {
        run(url);
        auto handler = std::dynamic_pointer_cast<HandleAudio>(HandleAct::handlerFor("audio"));
        return handler ? handler->audioView() : nullptr;
    }
    // Moves the loop's clock, firing the recorder and player timers that fall due.
    void advance(int64_t ms) { home.env().loop().advance(ms); }
    std::filesystem::path recording;
};

TEST_F(AudioTest, RecordsWithLevelAndTimeLeftThenUploadsForThePage) {
    http->route("/res/uploadApi.action", replyWith("{\"saved\":true}"));
    auto view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(ui->events.back().kind, "present");
    EXPECT_EQ(view->recordButton.title, "按住开始");
    // The countdown starts at 60 s. After 2000 ms it shows 58, and after a further 53100 ms (55.1
    // s in all) it shows 5 and turns red.
    EXPECT_EQ(view->timeLable.text, "60''");
    EXPECT_TRUE(view->useButton.hidden && view->reRecordButton.hidden && view->playViewHidden);

    view->recordTouchDown();
    EXPECT_EQ(view->recordButton.title, "松手结束");
    EXPECT_EQ(view->recordButton.titleColor, "white");
    EXPECT_EQ(view->timeLable.color, "white");
    advance(2000);
    EXPECT_EQ(view->timeLable.text, "58''");
    EXPECT_GT(view->level, 0.0);
    EXPECT_GE(view->peakLevel, view->level);
    advance(53100);
    EXPECT_EQ(view->timeLable.text, "5''");
    EXPECT_EQ(view->timeLable.color, "red");
    // Releasing hides the record button and view, shows use, re-record and playback, and resets
    // the level to 0.
    view->recordTouchUp();
    EXPECT_EQ(view->recordButton.title, "按住开始");
    EXPECT_TRUE(view->recordButton.hidden && view->recordViewHidden);
    EXPECT_FALSE(view->useButton.hidden || view->reRecordButton.hidden || view->playViewHidden);
    EXPECT_EQ(view->level, 0.0);

    // Playback toggles between the pause and play images. A second press pauses, a third resumes,
    // and after 3000 more ms the three-second recording has ended.
    view->playClick();
    EXPECT_TRUE(view->isPlaying);
    EXPECT_EQ(view->playButtonImage, "pause");
    advance(1000);
    EXPECT_EQ(view->playtimeLable.text, "1''");
    view->playClick();
    EXPECT_EQ(view->playButtonImage, "play");
    view->playClick();
    advance(3000); // the three seconds end
    EXPECT_FALSE(view->isPlaying);
    EXPECT_TRUE(view->isPlayEnd);

    // Use uploads the recording with tId 2 as audio/wav, dismisses the screen and passes the JSON
    // reply to the callback.
    view->useClick();
    home.env().loop().runUntilIdle();
    EXPECT_EQ(ui->events.back().kind, "hideProgress");
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
    ASSERT_EQ(http->requests().size(), 1u);
    const HttpRequest r = http->requests()[0];
    EXPECT_EQ(field(r, "tId"), "2");
    EXPECT_EQ(r.multipart.back().filename, "recordedFile.wav");
    EXPECT_EQ(r.multipart.back().contentType, "audio/wav");
    EXPECT_EQ(r.multipart.back().data, readFile(recording));
    EXPECT_EQ(host->scripts, std::vector<std::string>{"heard('{\"saved\":true}');"});
    EXPECT_TRUE(alerts().empty());
}

TEST_F(AudioTest, UploadAnswersWithoutCallbackOrJson) {
    // Without a callback a JSON reply gives the success alert; a non-JSON body or no answer gives
    // the failure alert, and no script runs in any case.
    const std::vector<std::tuple<std::string, HttpResponse, std::string>> cases = {
        {"http://client[audio]", replyWith("{}"), "温馨提示/上传成功!"},
        {"http://client[audio]jscallback[heard]", replyWith("saved"), "温馨提示/上传失败!"},
        {"http://client[audio]jscallback[heard]", replyWith("", 0), "温馨提示/上传失败!"},
    };
    for (const auto& [url, reply, alert] : cases) {
        ui->events.clear();
        // A new FakeHttp for each case, so requests from earlier cases are not seen.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        http->route("/res/uploadApi.action", reply);
        auto view = open(url);
        view->recordTouchDown();
        advance(1000);
        view->recordTouchUp();
        view->useClick();
        home.env().loop().runUntilIdle();
        EXPECT_EQ(alerts(), std::vector<std::string>{alert}) << url;
    }
    EXPECT_TRUE(host->scripts.empty());
}

TEST_F(AudioTest, TheMinuteEndsTheRecording) {
    auto view = open();
    view->recordTouchDown();
    // At 61000 ms the 60-second limit has passed, so recording has stopped by itself, with the
    // counter at 0 and use offered.
    advance(61000);
    EXPECT_TRUE(view->hasRecording());
    EXPECT_EQ(view->timeLable.text, "0''");
    EXPECT_FALSE(view->useButton.hidden);
    EXPECT_EQ(view->recordButton.title, "按住开始");
}

TEST_F(AudioTest, ARecordingThatCannotBeWrittenIsNotOfferedAndTheUserIsToldWhy) {
    auto view = open();
    // A first recording is kept...
    view->recordTouchDown();
    advance(1000);
    view->recordTouchUp();
    ASSERT_TRUE(view->hasRecording());
    view->reRecordClick();
    // ...the second cannot be written: the first must not be offered in its place.
    view->recordTouchDown();
    advance(1000);
    // The disk is full only while recordTouchUp writes, so only that write fails.
    DiskFault::setFull(true);
    view->recordTouchUp();
    DiskFault::setFull(false);
    // The kept first recording is dropped as well, and the view returns to its fresh state with
    // the full 60 seconds.
    EXPECT_FALSE(view->hasRecording());
    EXPECT_TRUE(view->useButton.hidden && view->playViewHidden);
    EXPECT_FALSE(view->recordButton.hidden);
    EXPECT_EQ(view->timeLable.text, "60''");
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    // The alert starts with the fixed prefix and carries the system's error text.
    EXPECT_EQ(shown[0].rfind("提示/录音未能保存: ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("No space left on device"), std::string::npos) << shown[0];
    view->useClick();
    home.env().loop().runUntilIdle();
    // Use after the failed write sends nothing.
    EXPECT_TRUE(http->requests().empty());
}

TEST_F(AudioTest, ReRecordAndCancel) {
    auto view = open();
    view->recordTouchDown();
    advance(1000);
    view->recordTouchUp();
    view->playClick();
    // Re-record stops playback and returns to the starting state.
    view->reRecordClick();
    EXPECT_FALSE(view->isPlaying);
    EXPECT_EQ(view->timeLable.text, "60''");
    EXPECT_TRUE(view->useButton.hidden && view->reRecordButton.hidden && view->playViewHidden);
    EXPECT_FALSE(view->recordButton.hidden || view->recordViewHidden);
    // Cancel dismisses without uploading or calling the page.
    view->cancleClick();
    home.env().loop().runUntilIdle();
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
    EXPECT_TRUE(http->requests().empty());
    EXPECT_TRUE(host->scripts.empty());
}

TEST_F(AudioTest, WithoutAMicrophoneOnlyTheTitleChangesAndNothingCanBeUsed) {
    // An empty path gives an audio source with nothing to record: the button title changes, but
    // the counter stays at 60 and no recording results.
    env().facilities().audio = std::make_shared<WavFileAudio>(home.env().loop(), std::filesystem::path());
    auto view = open();
    view->recordTouchDown();
    EXPECT_EQ(view->recordButton.title, "松手结束");
    advance(2000);
    EXPECT_EQ(view->timeLable.text, "60''");
    view->recordTouchUp();
    EXPECT_FALSE(view->hasRecording());
    EXPECT_TRUE(view->useButton.hidden);
    EXPECT_FALSE(view->recordButton.hidden);
    view->useClick();
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(http->requests().empty());
}

// ---- sound

TEST_F(CaptureHandlerTest, SoundVibratesAndPlaysBySystemNumber) {
    // shake=1 vibrates before the sound plays; shake=0, shake=2 and a soundID that is not a number
    // do nothing. A jscallback is ignored, since no script runs.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"http://client[sound:?shake=1&soundID=1007]", {"vibrate", "sound 1007"}},
        {"http://client[sound:?shake=0]", {}},
        {"http://client[sound:?soundID=1005]jscallback[cb]", {"sound 1005"}},
        {"http://client[sound:?shake=1]", {"vibrate"}},
        {"http://client[sound:?soundID=x&shake=2]", {}},
    };
    for (const auto& [url, played] : cases) {
        feedback->played.clear();
        run(url);
        EXPECT_EQ(feedback->played, played) << url;
    }
    EXPECT_TRUE(host->scripts.empty());
}

// readWave takes the whole file, so 1.5 s of the generated wave reads back as 1.5 s, with average
// and peak near -20 dB.
TEST(WavFileAudioTest, ReadsLengthAndLevelsOfPcmOnly) {
    auto wave = WavFileAudio::readWave(wav(1.5));
    ASSERT_TRUE(wave);
    EXPECT_DOUBLE_EQ(wave->seconds, 1.5);
    EXPECT_NEAR(wave->averageDb, -20, 0.1);
    EXPECT_NEAR(wave->peakDb, -20, 0.1);
    EXPECT_FALSE(WavFileAudio::readWave("RIFF"));
    // Bytes 20 and 21 hold the format field; setting it to 3 marks float samples, which readWave
    // refuses.
    EXPECT_FALSE(WavFileAudio::readWave(wav(1).replace(20, 2, "\x03\x00", 2))); // float samples
    std::string cut = wav(1);
    // Cut to 100 bytes, the file holds far less data than its header declares, and readWave
    // refuses it.
    cut.resize(100);
    EXPECT_FALSE(WavFileAudio::readWave(cut));
}

} // namespace
