#pragma once
#include "platform/Ui.h"

#include <functional>
#include <optional>
#include <string>

namespace morvane {

// A Ui that can ask for a text on a chosen keyboard, its field focused at once. A front
// end with keyboards implements it beside Ui; prompt() falls back to the plain prompt on
// one that does not.
class KeyboardPrompt {
public:
    enum class Keyboard { Default, NumberPad, PhonePad, Email };

    virtual ~KeyboardPrompt() = default;
    virtual void promptWithKeyboard(const std::string& title, const std::string& message, const std::string& initial,
                                    Keyboard keyboard, std::function<void(std::optional<std::string>)> done) = 0;

    // Asks on `ui` with `keyboard` when it offers keyboards, else with its plain prompt.
    static void prompt(Ui& ui, const std::string& title, const std::string& message, const std::string& initial,
                       Keyboard keyboard, std::function<void(std::optional<std::string>)> done) {
        if (auto* keyed = dynamic_cast<KeyboardPrompt*>(&ui))
            keyed->promptWithKeyboard(title, message, initial, keyboard, std::move(done));
        else
            ui.prompt(title, message, initial, std::move(done));
    }
};

} // namespace morvane
