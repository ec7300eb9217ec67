/*
 * Implements the free-text form's check and storage. The text must not be blank and must be no
 * longer than kMaxLength as UITextField_Addition::length counts it. It is saved unchanged under
 * "content".
 */
#include "create/GenerateQRText.h"

#include "create/UITextField_Addition.h"
#include "platform/Text.h"

namespace morvane {

bool GenerateQRText::validate() {
    if (text.empty() || text::isEmpty(text)) {
        warn("请输入文本内容");
        return false;
    }
    if (UITextField_Addition::length(text) > kMaxLength) {
        warn("文本内容200字以内");
        return false;
    }
    return true;
}

void GenerateQRText::storeInto(nlohmann::json& dictionary) const {
    putIfNotEmpty(dictionary, "content", text);
}

void GenerateQRText::fillFrom(const nlohmann::json& dictionary) {
    text = jsonTextOf(dictionary, "content");
}

} // namespace morvane
