#pragma once
#include "app/MorvaneQRAppDelegate.h"
#include "bridge/ScanResultViewController.h"
#include "platform/Liveness.h"
#include "shell/ShellAudioPanel.h"
#include "shell/ShellChannel.h"
#include "shell/ShellScreenContext.h"
#include "shell/ShellWebView.h"
#include "shell/WebAudio.h"
#include "shell/WebCamera.h"
#include "shell/WebPicturePicker.h"
#include "shell/WebUi.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane {

class GenerateQRForm;

// The browser shell's controller side: it launches the client as the application does,
// gives the controllers the browser's Ui, web views, camera, feedback and launcher, turns
// what the browser sends (taps, answers, frames, pictures) into controller calls, and
// sends the browser the state to draw after every change. Each screen is drawn and given
// its input by the adapter of its controller type (ShellScreenAdapters); the session is
// their context. Runs on the run loop only.
class ShellSession : public ResultPageDelegate,
                     public ShellScreenContext,
                     public std::enable_shared_from_this<ShellSession> {
public:
    static std::shared_ptr<ShellSession> create(ShellChannel& channel, ShellWebView::FrameUrl frameUrl);
    ~ShellSession() override;

    // Puts the browser's facilities into the client environment.
    void install();
    // The application's launch: install or enter, then the camera tab.
    void launch();

    // One input of the browser; the answer goes back in the reply.
    nlohmann::json input(const nlohmann::json& in);
    // A camera frame; `delivered` tells whether the camera was running to take it.
    nlohmann::json frame(const CameraFrame& frame);
    // A picture for the picture decode (the bytes of a PNG or JPEG file).
    nlohmann::json picture(const std::string& bytes);
    // Samples of the browser's microphone for the recording under way.
    nlohmann::json sound(const std::string& pcm);
    // The recording the panel plays, for the browser's audio element.
    std::optional<std::string> playing() const;
    // A browser (re)connected: the whole state again.
    void connected();
    // The text of a web page one of the views has loaded from `url`.
    std::optional<std::string> pageCopy(const std::string& url) const;

    // The whole state as the browser draws it.
    nlohmann::json state() const;
    MorvaneQRAppDelegate& app() const;
    WebCamera& camera() { return *camera_; }
    // Told whenever a result page's address is ready (the bench's end mark).
    std::function<void(const ScanResultViewController&)> resultPageShown;

    // ResultPageDelegate
    void dismissMe(ScanResultViewController& page, bool animated) override;

    // ShellScreenContext
    ShellChannel& channel() override { return channel_; }
    WebUi& ui() override { return *ui_; }
    const WebCamera& camera() const override { return *camera_; }
    nlohmann::json viewOf(WebView* view) const override;
    std::optional<std::string> frameUrl(const std::string& url) const override;
    std::function<void()> changeNotice() override;
    std::shared_ptr<ResultPageDelegate> pageDelegate() override;
    void pageShown(const ScanResultViewController& page) override;
    ShellAudioPanel& audioPanel() override { return *audioPanel_; }
    void dismiss(const std::shared_ptr<Screen>& screen) override;

private:
    ShellSession(ShellChannel& channel, ShellWebView::FrameUrl frameUrl);
    void changed();
    void sendState();
    void willShow(const std::shared_ptr<Screen>& screen);
    nlohmann::json describe(const WebUi::Shown& shown) const;
    template <class T> std::shared_ptr<T> topAs() const { return std::dynamic_pointer_cast<T>(ui_->top()); }

    std::optional<nlohmann::json> sessionInput(const std::string& type, const nlohmann::json& in);
    nlohmann::json makeInput(const nlohmann::json& in);
    nlohmann::json moreInput(const nlohmann::json& in);

    ShellChannel& channel_;
    ShellWebView::FrameUrl frameUrl_;
    std::shared_ptr<WebUi> ui_;
    std::shared_ptr<WebCamera> camera_;
    std::shared_ptr<Feedback> feedback_;
    std::shared_ptr<WebPicturePicker> picker_;
    std::shared_ptr<WebAudio> audio_;             // made by install()
    std::unique_ptr<ShellAudioPanel> audioPanel_; // made by install()
    std::map<int, std::weak_ptr<ShellWebView>> views_;
    int nextView_ = 1;
    bool statePending_ = false;
    Liveness liveness_;
};

} // namespace morvane
