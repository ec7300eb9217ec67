#pragma once
#include "bridge/HandleAct.h"

#include <optional>
#include <string>

namespace morvane {

// Dispatches one command URL such as "http://client[tel:10086]jscallback[done]" to the
// handlers registered under its keys. Made for one URL; the host is not owned.
class WebViewAction {
public:
    explicit WebViewAction(HostController* controller) : aController(controller) {}

    // Decodes (UTF-8, else GB18030) and runs every command of the URL in order; a URL
    // without commands is opened outside the client; an undecodable one is dropped.
    void doAction(const std::string& url);
    // Whether a decoded URL holds at least one command ("[key:content]" after the client host).
    static bool hasCommands(const std::string& decodedUrl);
    // The callback record of a decoded URL, or nothing.
    static std::optional<EventDic> checkJSCallBack(const std::string& decodedUrl);
    // Percent-decoding as UTF-8, else as GB18030; nothing when neither reads it.
    static std::optional<std::string> decode(const std::string& url);

    HostController* aController;
};

} // namespace morvane
