#pragma once
#include "platform/Ui.h"
#include "platform/WebView.h"

#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The screen that owns the web view a command came from. Handlers call it only through
// these operations, each of which a host may or may not offer: a handler asks
// offers(...) first and skips the call when the answer is no. Handlers and web views
// keep a HostRef, so a host that went away while a dialog was open is simply not called.
class HostController : public Screen {
public:
    HostController() = default;
    HostController(const HostController&) : Screen() {}
    HostController& operator=(const HostController&) { return *this; }

    // A non-owning reference that knows when its host is gone.
    class Ref {
    public:
        Ref() = default;
        HostController* get() const { return alive_.expired() ? nullptr : host_; }

    private:
        friend class HostController;
        Ref(HostController* host, std::weak_ptr<const bool> alive) : host_(host), alive_(std::move(alive)) {}
        HostController* host_ = nullptr;
        std::weak_ptr<const bool> alive_;
    };
    Ref ref() { return Ref(this, alive_); }

    enum class Operation { ExecJS, Back, BackToo, Update, My, ShouldStartLoad };

    virtual bool offers(Operation) const { return false; }
    // Evaluates "fn();" (no parameters) or "fn(params);" in the page.
    virtual void webViewToExecJS(const std::string& /*functionName*/, const std::optional<std::string>& /*params*/) {}
    virtual void webViewToBack(const std::string& /*functionName*/, const std::optional<std::string>& /*params*/) {}
    virtual void backToo() {}
    virtual void webViewToUpdate(const std::string& /*content*/) {}
    virtual void webViewToMy() {}

    // The host's say on a navigation its web view lets through (offered: ShouldStartLoad).
    virtual bool webViewShouldStartLoad(const std::string& /*url*/, NavigationType, bool /*isFileURL*/) { return true; }
    // Page events, forwarded after the web view's own handling.
    virtual void webViewDidStartLoad() {}
    virtual void webViewDidFinishLoad() {}
    virtual void webViewDidFailLoad(int /*code*/, const std::string& /*description*/) {}

    // The screen's view rendered as a PNG picture; nothing when it cannot be drawn.
    virtual std::optional<std::string> screenshotPng() { return std::nullopt; }

    // The "%@();" / "%@(%@);" call text of the callback convention.
    static std::string callScript(const std::string& functionName, const std::optional<std::string>& params) {
        return params ? functionName + "(" + *params + ");" : functionName + "();";
    }

private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace morvane
