/*
 * Implements the SMS form's checks and storage. validate needs the number field's own check to
 * pass and a message that is not blank. getQrString gives the content only after validate passes,
 * and touchOutside applies the length limits when editing ends.
 */
#include "create/GenerateQRShortMessage.h"

#include "platform/Text.h"

namespace morvane {

bool GenerateQRShortMessage::validate() {
    if (!number.checkTextFieldInput())
        return false;
    if (message.empty() || text::isEmpty(message)) {
        warn("请输入短信内容");
        return false;
    }
    return true;
}

std::optional<std::string> GenerateQRShortMessage::getQrString() {
    if (!validate())
        return std::nullopt;
    return contentString();
}

bool GenerateQRShortMessage::touchOutside(Editing field) {
    if (field == Editing::Message) {
        // Lengths are measured after stripping blanks: 201 or more is refused, so 200 passes, and
        // the number refuses 19 or more.
        if (UITextField_Addition::length(text::stripBlankCharacter(message)) >= 201) {
            warn("信息内容：200个字符以内");
            return false;
        }
    } else if (UITextField_Addition::length(text::stripBlankCharacter(number.text)) >= 19) {
        warn("电话：18个字符以内");
        return false;
    }
    return true;
}

void GenerateQRShortMessage::storeInto(nlohmann::json& dictionary) const {
    putIfNotEmpty(dictionary, "msg_num", number.text);
    putIfNotEmpty(dictionary, "msg_content", message);
}

void GenerateQRShortMessage::fillFrom(const nlohmann::json& dictionary) {
    number.text = jsonTextOf(dictionary, "msg_num");
    message = jsonTextOf(dictionary, "msg_content");
}

} // namespace morvane
