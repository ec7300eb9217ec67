#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

class ResultPageDelegate;
class ScanResultViewController;
class Screen;
class ShellAudioPanel;
class ShellChannel;
class WebCamera;
class WebUi;
class WebView;

// What a screen adapter may use of the browser shell's session: the live channel, the
// Ui, the browser's camera, the frames of the shell's web views, and the session's own
// part in result pages and the recording panel. Runs on the run loop only.
class ShellScreenContext {
public:
    virtual ~ShellScreenContext() = default;

    virtual ShellChannel& channel() = 0;
    virtual WebUi& ui() = 0;
    virtual const WebCamera& camera() const = 0;
    // A web view as the page's frame shows it; null for a view that is not the shell's.
    virtual nlohmann::json viewOf(WebView* view) const = 0;
    // The address the frame shows a page file at; nothing when the shell does not serve it.
    virtual std::optional<std::string> frameUrl(const std::string& url) const = 0;
    // A call that has the state sent again soon (once for many calls). A controller may
    // keep it: after the session has gone it does nothing.
    virtual std::function<void()> changeNotice() = 0;
    // The delegate that closes a result page, and the notice that one is about to show.
    virtual std::shared_ptr<ResultPageDelegate> pageDelegate() = 0;
    virtual void pageShown(const ScanResultViewController& page) = 0;
    // The watch over the recording panel and the browser's microphone.
    virtual ShellAudioPanel& audioPanel() = 0;
    // The root takes `screen` away, and brings the camera back on the scan tab.
    virtual void dismiss(const std::shared_ptr<Screen>& screen) = 0;
};

} // namespace morvane
