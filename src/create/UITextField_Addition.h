#pragma once
#include <string>

namespace morvane {

// A validated text field: its text, the name shown in messages (which also picks the
// format rule), a maximum length in UTF-16 code units (0: none), and the identifier the
// keyboard focus moves to when the check fails.
class UITextField_Addition {
public:
    UITextField_Addition() = default;
    UITextField_Addition(std::string name, int maxLength, std::string identifier)
        : textFieldName(std::move(name)), maxLength(maxLength), identifier(std::move(identifier)) {}

    std::string text;
    std::string textFieldName;
    int maxLength = 0;
    std::string identifier;
    bool enabled = true;
    bool red = false; // shown in red after a failed order check

    // Trims spaces at both ends (written back), then checks blank, length and the format
    // rule of the name. On failure shows the message in a "温馨提示" alert, moves the
    // focus here and returns false.
    bool checkTextFieldInput();

    // Length in UTF-16 code units.
    static int length(const std::string& s);
    // The message of the first failed check, or "" when the text passes (no trimming).
    std::string problem() const;
};

} // namespace morvane
