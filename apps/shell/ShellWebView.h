#pragma once
#include "platform/linux/HeadlessWebView.h"
#include "shell/ShellChannel.h"

#include <functional>
#include <optional>
#include <string>

namespace morvane {

// The web view of the browser shell. The shell reads each page itself, as the headless
// view does, so the controllers' questions about the document (its title, its address,
// whether it is ready) are answered at once from that copy, without a round trip to the
// browser; the browser's frame shows the same address (a web page of the service's hosts
// through the shell's proxy, once the copy has loaded). Any other script is sent to the
// frame, one way, and yields "" (no controller reads such a result). Runs on the run loop.
class ShellWebView : public HeadlessWebView {
public:
    using FrameUrl = std::function<std::optional<std::string>(const std::string& url)>;
    ShellWebView(int id, ShellChannel& channel, FrameUrl frameUrl, std::function<void()> changed);

    const int id;
    // Where the frame shows the page: its address through the shell, or nothing when the
    // page is not in the resource caches (then `outside` is its own address).
    std::optional<std::string> frameSrc;
    std::string outside;
    int loads = 0; // grows with every load, so the frame reloads an unchanged address

    void setDelegate(WebViewDelegate* delegate) override;
    void loadRequest(const std::string& url, bool ignoreCache) override;
    void loadPostRequest(const std::string& url, const std::string& body) override;
    void goBack() override;
    void goForward() override;
    void reload() override;

    // The page in the frame asked for `url` (a link or a command): the view decides as
    // for a click.
    void pageNavigation(const std::string& url);
    // The page text of the copy when it has finished loading `url`.
    std::optional<std::string> copyOf(const std::string& url) const;
    nlohmann::json describe() const;

private:
    // Stands between the view and its delegate so that the end of every load is drawn.
    class Forward : public WebViewDelegate {
    public:
        explicit Forward(ShellWebView& view) : view_(view) {}
        bool shouldStartLoad(const std::string& url, NavigationType type) override {
            return !view_.delegate_ || view_.delegate_->shouldStartLoad(url, type);
        }
        void didStartLoad() override;
        void didFinishLoad() override;
        void didFailLoad(int code, const std::string& description) override;

    private:
        ShellWebView& view_;
    };
    void shown();
    // A web page reaches the frame when the shell's copy has it, so the frame is given
    // that copy rather than asking the service again.
    bool waitingForCopy_ = false;
    WebViewDelegate* delegate_ = nullptr;
    Forward forward_{*this};
    ShellChannel& channel_;
    FrameUrl frameUrl_;
    std::function<void()> changed_;
};

} // namespace morvane
