// libFuzzer target for the bridge's command URLs: percent-decoding (UTF-8, else
// GB18030), the command and callback patterns, and the dispatcher over them.
#include "bridge/WebViewAction.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    auto decoded = WebViewAction::decode(url);
    if (decoded) {
        if (!text::isValidUtf8(*decoded))
            std::abort(); // what the dispatcher hands on is UTF-8
        WebViewAction::hasCommands(*decoded);
        WebViewAction::checkJSCallBack(*decoded);
    }
    WebViewAction(nullptr).doAction(url);
    return 0;
}
