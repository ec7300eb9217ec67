#pragma once
#include <nlohmann/json.hpp>
#include <optional>

namespace morvane {

class EMWebView;

// The browser toolbar under an embedded page (a result page's page or shop view, a web
// page, the order list): back and forward, tinted when they can act, reload and the
// page menu. Drawn by the page with the screen that shows the page.
namespace ShellPageToolbar {

// The toolbar as drawn: null when there is no page or the page hides it.
nlohmann::json describe(EMWebView* page);
// The answer to {"type": "page", "action": "back" | "forward" | "reload" | "menu"};
// nothing for any other input.
std::optional<nlohmann::json> input(EMWebView* page, const nlohmann::json& in);

} // namespace ShellPageToolbar

} // namespace morvane
