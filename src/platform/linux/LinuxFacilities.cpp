#include "platform/linux/LinuxFacilities.h"

#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Environment.h"
#include "platform/Feedback.h"
#include "platform/Logger.h"
#include "platform/MediaPlayer.h"
#include "platform/PicturePicker.h"
#include "platform/SinaWeibo.h"
#include "platform/WeChat.h"
#include "platform/linux/FreedesktopNotifier.h"
#include "platform/linux/HeadlessWebView.h"
#include "platform/linux/LinuxAddressBook.h"
#include "platform/linux/LinuxAlipay.h"
#include "platform/linux/LinuxComposer.h"
#include "platform/linux/LinuxHttp.h"
#include "platform/linux/LinuxLauncher.h"
#include "platform/linux/LinuxPasteboard.h"

namespace morvane {

namespace {

// No camera: a front end with one (the browser, a video device) sets its own.
class NoCamera : public Camera {
public:
    bool start(std::function<void(const CameraFrame&)>, std::string& error) override {
        error = "no camera";
        return false;
    }
    void stop() override {}
    bool running() const override { return false; }
};

// A machine without sound devices: nothing records and nothing plays.
class NoAudio : public Audio {
public:
    bool setCategory(Category category) override { return category == Category::Playback; }
    bool setActive(bool) override { return true; }
    std::unique_ptr<AudioRecorder> recorder(const std::filesystem::path&, const AudioSettings&) override {
        return nullptr;
    }
    std::unique_ptr<AudioPlayer> player(const std::filesystem::path&) override { return nullptr; }
};

// The sound and vibration that tell a read code go to the diagnostic log.
class SilentFeedback : public Feedback {
public:
    void playSystemSound(int soundId) override { Logger::log("system sound " + std::to_string(soundId)); }
    void vibrate() override { Logger::log("vibrate"); }
};

// Linux has no player of its own here: the address goes to the desktop's player
// through the launcher, and playback counts as over once it is handed over.
class LauncherMediaPlayer : public MediaPlayer {
public:
    void play(const std::string& url, std::function<void()> ended) override {
        env().launcher().openURL(url);
        if (ended)
            env().loop().post(std::move(ended));
    }
};

} // namespace

Facilities linuxFacilities(const Paths& paths, RunLoop& loop) {
    Facilities f;
    f.ui = std::make_shared<NullUi>();
    f.http = std::make_shared<LinuxHttp>(loop);
    f.webView = [] { return std::make_shared<HeadlessWebView>(); };
    f.camera = std::make_shared<NoCamera>();
    f.feedback = std::make_shared<SilentFeedback>();
    f.audio = std::make_shared<NoAudio>();
    f.mediaPlayer = std::make_shared<LauncherMediaPlayer>();
    f.picturePicker = std::make_shared<FilePicturePicker>();
    f.launcher = std::make_shared<LinuxLauncher>();
    f.composer = std::make_shared<LinuxComposer>(paths.documents / "outbox", &loop);
    f.addressBook = std::make_shared<LinuxAddressBook>(paths.home / "contacts");
    f.pasteboard = std::make_shared<LinuxPasteboard>(paths.home / "pasteboard.txt");
    f.notifier = std::make_shared<FreedesktopNotifier>();
    f.weChat = std::make_shared<LinuxWeChat>();
    f.sinaWeibo = std::make_shared<LinuxSinaWeibo>();
    f.alipay = std::make_shared<LinuxAlipay>();
    return f;
}

} // namespace morvane
