/*
 * Validates one text field. The check trims the text and writes it back, then problem() returns
 * the first failed rule: blank, too long, or the format rule picked by the field's name. On
 * failure an alert shows the message and the focus returns to the field.
 */
#include "create/UITextField_Addition.h"

#include "platform/Environment.h"
#include "platform/Text.h"

namespace morvane {

// Counted in UTF-16 units: "中" counts 1 and an emoji counts 2.
int UITextField_Addition::length(const std::string& s) {
    return int(text::toUtf16(s).size());
}

std::string UITextField_Addition::problem() const {
    // Blank is checked first, then length, then format; names not listed here have no format rule.
    if (text.empty() || text::isEmpty(text))
        return textFieldName + "不能为空，请重新输入";
    if (maxLength > 0 && length(text) > maxLength)
        return textFieldName + "不能超过" + std::to_string(maxLength) + "个字符";
    bool ok = true;
    if (textFieldName == "Q Q" || textFieldName == "电话")
        ok = text::isDigitalCharacters(text);
    else if (textFieldName == "邮箱" || textFieldName == "MSN")
        ok = text::isEmailValid(text);
    else if (textFieldName == "微博" || textFieldName == "网址")
        ok = text::isUrlValid(text);
    return ok ? std::string() : textFieldName + "输入格式不正确,请重新输入";
}

bool UITextField_Addition::checkTextFieldInput() {
    // The trimmed text is kept even when the check fails.
    text = text::stripBlankCharacter(text);
    const std::string message = problem();
    if (message.empty())
        return true;
    env().ui().notice("温馨提示", message);
    env().ui().focus(identifier);
    return false;
}

} // namespace morvane
