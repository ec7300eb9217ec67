#pragma once
#include "platform/Ui.h"
#include "shell/ShellScreenContext.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

// How the browser shell draws one type of controller and gives it the browser's input.
// The page draws the description under the adapter's kind (its script registers one
// drawing per kind: `MorvaneScreens.register(kind, {...})`); the inputs are the page's
// {"type": ..., "action": ...} messages. An adapter is handed only screens of the
// controller type it is registered for (ShellScreenAdapters), and keeps no state.
class ShellScreenAdapter {
public:
    virtual ~ShellScreenAdapter() = default;

    // The kind the page draws the screen as.
    virtual std::string kind() const = 0;
    // What the page draws of `screen` (the session adds its id, name, kind and whether
    // it was pushed).
    virtual nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const = 0;
    // Readies `screen` as it is shown, before it is first drawn. Nothing by default.
    virtual void willShow(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const;
    // The answer to an input given while `screen` is on top; nothing when the input is
    // not one of this screen's (a refusal when it is one but cannot be done).
    virtual std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                                ShellScreenContext& context) const;
    // The answer to an input of a tab's entry that opens this kind of screen (whatever
    // is on top); nothing when the input is not such an entry.
    virtual std::optional<nlohmann::json> open(const nlohmann::json& in, ShellScreenContext& context) const;
    // Closes `screen` (on top) as its own back or cancel button does: the page's
    // {"type": "close"}. By default the root takes it away.
    virtual void close(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const;

protected:
    // `screen` as the controller type the adapter is registered for.
    template <class T> static std::shared_ptr<T> as(const std::shared_ptr<Screen>& screen) {
        return std::static_pointer_cast<T>(screen);
    }
};

} // namespace morvane
