/*
 * Describes an embedded page's browser toolbar as JSON for the frame, and routes the frame's
 * "page" inputs to the page's back, forward, refresh and URL-menu handlers. Both functions accept
 * a null page.
 */
#include "shell/ShellPageToolbar.h"

#include "bridge/EMWebView.h"
#include "platform/JsonText.h"
#include "shell/ShellIo.h"

namespace morvane::ShellPageToolbar {

nlohmann::json describe(EMWebView* page) {
    if (!page || page->toolbarHidden())
        return nullptr;
    return {{"back", page->backTinted()}, {"forward", page->forwardTinted()}, {"loading", page->hudVisible()}};
}

std::optional<nlohmann::json> input(EMWebView* page, const nlohmann::json& in) {
    // Other input types get no answer, so the caller can try its own handling. A "page" input with
    // no page shown is refused instead.
    if (jsonTextOf(in, "type") != "page")
        return std::nullopt;
    if (!page)
        return shellio::refused("no page is shown");
    const std::string action = jsonTextOf(in, "action");
    if (action == "back")
        page->backClick();
    else if (action == "forward")
        page->forwardClick();
    else if (action == "reload")
        page->refreshClick();
    else if (action == "menu")
        page->openUrl();
    else
        return shellio::refused("unknown page action");
    return nlohmann::json{{"ok", true}};
}

} // namespace morvane::ShellPageToolbar
