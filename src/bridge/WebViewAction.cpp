#include "bridge/WebViewAction.h"
#include "platform/Environment.h"

#include "platform/Encoding.h"
#include "platform/Launcher.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

namespace {
const char* kCommandPattern = "(client|\\])\\[([^\\]|:]+)(:([^\\]]+))?";
const char* kCallbackPattern = "jscallback\\[([^\\]]+)";
} // namespace

std::optional<std::string> WebViewAction::decode(const std::string& url) {
    auto bytes = text::percentDecode(url);
    if (!bytes)
        return std::nullopt;
    if (text::isValidUtf8(*bytes))
        return bytes;
    return text::fromGB18030(*bytes);
}

std::optional<EventDic> WebViewAction::checkJSCallBack(const std::string& decodedUrl) {
    if (auto m = Regex::firstMatch(kCallbackPattern, decodedUrl))
        return EventDic{{"functionname", m->groups[1]}};
    // An empty name ("]jscallback[") still counts as a callback; the call it makes
    // names no function and does nothing in the page.
    if (decodedUrl.find("]jscallback[") != std::string::npos)
        return EventDic{};
    return std::nullopt;
}

bool WebViewAction::hasCommands(const std::string& decodedUrl) {
    return !Regex::allMatches(kCommandPattern, decodedUrl).empty();
}

void WebViewAction::doAction(const std::string& url) {
    auto decoded = decode(url);
    if (!decoded)
        return;
    const auto callback = checkJSCallBack(*decoded);
    const auto commands = Regex::allMatches(kCommandPattern, *decoded);
    if (commands.empty()) {
        env().launcher().openURL(*decoded);
        return;
    }
    const auto handlers = HandleAct::webViewActions();
    for (const auto& command : commands) {
        auto it = handlers.find(command.groups[2]);
        if (it == handlers.end())
            continue;
        HandleAct& handler = *it->second;
        handler.actionUrl = *decoded;
        handler.content = command.participated.size() > 4 && command.participated[4] ? command.groups[4] : "";
        // The query is the text after the first "?" up to a line break; a content
        // without one leaves the previous query in place.
        if (auto q = Regex::firstMatch("\\?(.+)", handler.content))
            handler.query = q->groups[1];
        handler.eventdic = callback;
        handler.performActionWithController(aController, true);
    }
}

} // namespace morvane
