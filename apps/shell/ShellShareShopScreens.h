#pragma once
#include "platform/Ui.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

class EMWebView;
class WebUi;
class WebView;

// The browser shell's side of the share and shop screens: the microblog send screen, the
// Tencent authorisation page, the order list ("我的订单") in its shop view, and the
// browser toolbar with the page menu of the screens that show an embedded page. It
// describes them for drawing and turns the browser's taps on them into controller calls.
namespace ShellShareShopScreens {

using ViewOf = std::function<nlohmann::json(WebView*)>;

// The embedded page a screen shows (a result page's page or shop view, a web page, the
// order list); null for other screens.
EMWebView* pageOf(const std::shared_ptr<Screen>& screen);
// The toolbar of a page as drawn: null when the page hides it.
nlohmann::json toolbar(EMWebView* page);
// Fills `d` for the screens above ("send", "auth", "shop"); false for any other screen.
bool describe(const std::shared_ptr<Screen>& screen, nlohmann::json& d, const ViewOf& viewOf);
// Inputs "send" (text, button), "page" (the toolbar and its menu) and "shop" (the order
// list); nothing for any other input.
std::optional<nlohmann::json> input(const std::string& type, const nlohmann::json& in, WebUi& ui);
// Closes `top` when it is one of these screens; false otherwise.
bool close(const std::shared_ptr<Screen>& top);

} // namespace ShellShareShopScreens

} // namespace morvane
