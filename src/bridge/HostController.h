#pragma once
#include "platform/Ui.h"

#include <optional>
#include <string>

namespace morvane {

// The screen that owns the web view a command came from. Handlers call it only through
// these operations, each of which a host may or may not offer: a handler asks
// offers(...) first and skips the call when the answer is no.
class HostController : public Screen {
public:
    enum class Operation { ExecJS, Back, BackToo, Update, My };

    virtual bool offers(Operation) const { return false; }
    // Evaluates "fn();" (no parameters) or "fn(params);" in the page.
    virtual void webViewToExecJS(const std::string& /*functionName*/, const std::optional<std::string>& /*params*/) {}
    virtual void webViewToBack(const std::string& /*functionName*/, const std::optional<std::string>& /*params*/) {}
    virtual void backToo() {}
    virtual void webViewToUpdate(const std::string& /*content*/) {}
    virtual void webViewToMy() {}
};

} // namespace morvane
