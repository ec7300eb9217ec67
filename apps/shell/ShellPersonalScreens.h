#pragma once
#include "platform/Ui.h"

#include <functional>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

class WebUi;

// The shell's personal screens: the business card and its editor, the messages, and the
// feedback list and form. What the browser draws of each, and what its inputs do:
//   {"type": "card", "action": "open" | "edit" | "delete" | "back" | "save" | "identity" | "note", ...}
//   {"type": "messages", "action": "open" | "read" | "delete" | "edit" | "back", "section", "row"}
//   {"type": "feedback", "action": "open" | "more" | "write" | "send" | "back" | "rate", ...}
class ShellPersonalScreens {
public:
    // The description of `screen` when it is one of these; nothing otherwise.
    static std::optional<nlohmann::json> describe(const std::shared_ptr<Screen>& screen);
    // Whether an input is one of these.
    static bool handles(const std::string& type);
    // The answer to one of these inputs (`changed` is called when a reply arrives later).
    static nlohmann::json input(const nlohmann::json& in, WebUi& ui, const std::function<void()>& changed);
    // Closes `top` when it is one of these screens; false otherwise.
    static bool close(const std::shared_ptr<Screen>& top);
    // What "My" shows of the messages: the unread count and the entry's image.
    static nlohmann::json myTab();

    // A card field as typed from `current` to `wanted`, one character at a time, as the
    // editor takes typing: a deletion always, an insertion only while the field is not
    // above its limit (so at most one character past it).
    static std::string typed(int field, const std::string& current, const std::string& wanted);
};

} // namespace morvane
