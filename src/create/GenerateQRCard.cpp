/*
 * Holds the business-card form. validate checks each field through its own checkTextFieldInput,
 * normalising the web fields first. getQrString joins the non-empty fields into MECARD text.
 * storeInto and fillFrom map the fields to "card_" keys. The note kind chosen in the menu sets the
 * note field's name before validation and its label in the content.
 */
#include "create/GenerateQRCard.h"

#include "create/GenerateQRBookmarkURL.h"
#include "platform/Environment.h"

namespace morvane {

void GenerateQRCard::chooseNoteKind() {
    env().ui().actionSheet("", "取消", {"QQ", "MSN", "微信"}, [this](int index) { noteKindChosen(index); });
}

void GenerateQRCard::noteKindChosen(int index) {
    // Index 0 is cancel, so the table starts with an empty slot. Indexes outside 1 to 3 return
    // before it is read.
    static const char* const shown[] = {nullptr, "Q Q", "MSN", "微信"};
    if (index < 1 || index > 3)
        return;
    noteKind = shown[index];
    noteNumericKeyboard = index == 1;
}

bool GenerateQRCard::validate() {
    // Name and phone are always checked, even when empty; the other fields only when filled.
    if (!name.checkTextFieldInput() || !tel.checkTextFieldInput())
        return false;
    if (!email.text.empty() && !email.checkTextFieldInput())
        return false;
    for (auto* web : {&weibo, &url}) {
        if (web->text.empty())
            continue;
        web->text = GenerateQRBookmarkURL::normalizedWebAddress(web->text);
        if (!web->checkTextFieldInput())
            return false;
    }
    for (auto* field : {&position, &company, &address})
        if (!field->text.empty() && !field->checkTextFieldInput())
            return false;
    // The note takes its kind's name before the check, so the format rule follows the kind.
    note.textFieldName = noteKind;
    return note.text.empty() || note.checkTextFieldInput();
}

std::string GenerateQRCard::getQrString() const {
    // Name "Li" and phone "138" alone give "MECARD:N:Li;TEL:138;;".
    std::string s = "MECARD:N:" + name.text + ";";
    if (!company.text.empty())
        s += "ORG:" + company.text + ";";
    if (!position.text.empty())
        s += "TIL:" + position.text + ";";
    s += "TEL:" + tel.text + ";";
    if (!url.text.empty())
        s += "URL:" + url.text + ";";
    if (!weibo.text.empty())
        s += "DIV:" + weibo.text + ";";
    if (!email.text.empty())
        s += "EMAIL:" + email.text + ";";
    if (!address.text.empty())
        s += "ADR:" + address.text + ";";
    // A QQ note of 12345 gives "NOTE:Q Q:12345;".
    if (!note.text.empty())
        s += "NOTE:" + noteKind + ":" + note.text + ";";
    return s + ";";
}

void GenerateQRCard::storeInto(nlohmann::json& d) const {
    // Only these eight fields are stored; the note and its kind are not.
    putIfNotEmpty(d, "card_name", name.text);
    putIfNotEmpty(d, "card_company", company.text);
    putIfNotEmpty(d, "card_position", position.text);
    putIfNotEmpty(d, "card_tel", tel.text);
    putIfNotEmpty(d, "card_email", email.text);
    putIfNotEmpty(d, "card_weibo", weibo.text);
    putIfNotEmpty(d, "card_url", url.text);
    putIfNotEmpty(d, "card_adr", address.text);
}

void GenerateQRCard::fillFrom(const nlohmann::json& d) {
    name.text = jsonTextOf(d, "card_name");
    company.text = jsonTextOf(d, "card_company");
    position.text = jsonTextOf(d, "card_position");
    tel.text = jsonTextOf(d, "card_tel");
    email.text = jsonTextOf(d, "card_email");
    weibo.text = jsonTextOf(d, "card_weibo");
    url.text = jsonTextOf(d, "card_url");
    address.text = jsonTextOf(d, "card_adr");
}

} // namespace morvane
