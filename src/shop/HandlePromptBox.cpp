/*
 * Implements the "promptBox" page command. The content is split on "_" into title, kind, picker
 * flag, old value and element id. A set flag opens a picker of the kind's type; otherwise a
 * keyboard prompt opens with a keyboard chosen by kind. An accepted value goes to answer, which
 * quotes the element id and the value for a script, stores them in the event dictionary when there
 * is one, and calls back.
 */
#include "shop/HandlePromptBox.h"

#include "platform/Environment.h"
#include "platform/KeyboardPrompt.h"

#include <cctype>
#include <vector>

namespace morvane {

namespace {
// Splits on every "_" and keeps empty fields: "a__b" gives "a", "", "b", and "" gives one empty
// field.
std::vector<std::string> fields(const std::string& content) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = content.find('_', start);
        out.push_back(content.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

KeyboardPrompt::Keyboard keyboardFor(const std::string& kind) {
    if (kind == "number")
        return KeyboardPrompt::Keyboard::NumberPad;
    if (kind == "tel")
        return KeyboardPrompt::Keyboard::PhonePad;
    if (kind == "email")
        return KeyboardPrompt::Keyboard::Email;
    // Any other kind, including "address" and "payment" when typed, gets the default keyboard.
    return KeyboardPrompt::Keyboard::Default;
}
} // namespace

void HandlePromptBox::registerClass() {
    HandleAct::registerHandlerClass("promptBox", [] { return std::make_shared<HandlePromptBox>(); });
}

// Reads the first character after leading spaces, an optional sign and any zeros: "007" and "true"
// are yes, while "0", "", "-0" and "no" are no.
bool HandlePromptBox::flagValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string HandlePromptBox::quotedForScript(const std::string& text) {
    std::string out = "'";
    // Backslash and single quote get a backslash, and newline and carriage return become \n and
    // \r, so it's becomes 'it\'s'.
    for (char c : text) {
        switch (c) {
        case '\\':
        case '\'':
            out += '\\';
            out += c;
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "'";
}

void HandlePromptBox::performActionWithController(HostController* host, bool) {
    setHost(host);
    const auto f = fields(content);
    // The fields cannot hold "_": a content that does not give all five asks nothing.
    if (f.size() < 5)
        return;
    const std::string& title = f[0];
    const std::string& kind = f[1];
    const std::string& oldValue = f[3];
    elementID = f[4];
    if (flagValue(f[2])) {
        picktype = kind == "address"   ? PickerAlert::Address
                   : kind == "payment" ? PickerAlert::Payment
                                       : PickerAlert::Number;
        picker.initWithPickerView(picktype, oldValue);
        picker.show(title, [this](bool ok) {
            if (ok)
                answer(picker.value());
        });
        return;
    }
    KeyboardPrompt::prompt(env().ui(), title, "\n\n", oldValue, keyboardFor(kind),
                           [this](std::optional<std::string> text) {
                               if (text)
                                   answer(*text);
                           });
}

void HandlePromptBox::answer(const std::string& value) {
    // The value is quoted for the script: a typed "'" or "\" reaches the page as typed
    // instead of ending the string early.
    const std::string params = quotedForScript(elementID) + "," + quotedForScript(value);
    if (eventdic)
        (*eventdic)["parametersname"] = params;
    callBack(params);
}

} // namespace morvane
