/*
 * Implements the business-card editor. The constructor splits a stored card's company and
 * messaging values into a kind and a text, and choosing a kind from a menu empties that field.
 * makeUpCard checks the fields, copies them into the record, renders its code into the shared
 * picture file, stores the record, starts a sync and pops. getInputString builds a MECARD from the
 * fields, while storedContent builds one from a record whose company and note already carry their
 * kind prefix.
 */
#include "create/MakeCardViewController.h"

#include "account/Sync.h"
#include "create/GenerateQRBookmarkURL.h"
#include "create/QRCodeCreat.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "store/CardDB.h"

namespace morvane {

namespace {
constexpr const char* kTitle = "温馨提示";
constexpr const char* kEmailPattern = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";

// Splits "kind:value" at the first ":"; nothing when there is none.
std::optional<std::pair<std::string, std::string>> splitKind(const std::string& s) {
    // Only the first colon splits: "QQ:12345" gives ("QQ", "12345") and "a:b:c" gives ("a",
    // "b:c").
    const size_t at = s.find(':');
    if (at == std::string::npos)
        return std::nullopt;
    return std::make_pair(s.substr(0, at), s.substr(at + 1));
}

bool isWebAddress(const std::string& typed) {
    // The typed text is passed through normalizedWebAddress before the URL check.
    return text::isUrlValid(GenerateQRBookmarkURL::normalizedWebAddress(typed));
}
} // namespace

int MakeCardViewController::limit(Field field) {
    // One limit per Field in enum order, e.g. Company is 40; a field outside the enum gets 0.
    static constexpr int limits[FieldCount] = {19, 19, 18, 40, 60, 40, 50, 40, 50};
    return field >= 0 && field < FieldCount ? limits[field] : 0;
}

bool MakeCardViewController::shouldChange(Field field, const std::string& current, size_t rangeLength) {
    // The stripped text is converted with text::convertToInt and that number is compared with the
    // limit; any one-character edit passes regardless.
    return text::convertToInt(text::stripBlankCharacter(current)) <= limit(field) || rangeLength == 1;
}

MakeCardViewController::MakeCardViewController(std::optional<CardMessage> card, bool fromCard, bool fromScan)
    : _isFromCard(fromCard), _isFromScan(fromScan) {
    // Without a card every field stays empty and the kinds keep "公司" and "QQ".
    if (!card)
        return;
    cardMessage = *card;
    const CardMessage& c = cardMessage;
    nameField = c.nameCard.value_or("");
    jobField = c.jobCard.value_or("");
    phoneField = c.phoneNumCard.value_or("");
    addressField = c.addressCard.value_or("");
    emailField = c.emailCard.value_or("");
    weiboField = c.weiboCard.value_or("");
    urlField = c.URLCard.value_or("");
    const std::string company = c.companyCard.value_or("");
    // A scanned card's company is taken whole. A stored one is split, and without a colon both the
    // kind and the company field stay unchanged.
    if (_isFromScan) {
        companyField = company;
    } else if (auto kind = splitKind(company)) {
        identityKind = kind->first;
        companyField = kind->second;
    }
    // Blanks are stripped before splitting; without a colon the messaging field stays empty.
    if (auto kind = splitKind(text::stripBlankCharacter(c.qqCard.value_or("")))) {
        noteKind = kind->first;
        qqField = kind->second;
    }
}

void MakeCardViewController::identityKindChosen(int index) {
    static const char* const kinds[] = {nullptr, "公司", "学校"};
    // Every index outside 1 to 2 is ignored, so the null slot is never read.
    if (index < 1 || index > 2)
        return;
    identityKind = kinds[index];
    companyField.clear();
}

void MakeCardViewController::noteKindChosen(int index) {
    static const char* const kinds[] = {nullptr, "QQ", "MSN", "微信"};
    if (index < 1 || index > 3)
        return;
    noteKind = kinds[index];
    qqField.clear();
}

std::optional<std::string> MakeCardViewController::validationProblem() const {
    // The first failing check in this order is the one shown; a name of only spaces counts as
    // empty.
    if (text::replaceAll(nameField, " ", "").empty())
        return std::string("姓名不能为空");
    if (phoneField.empty())
        return std::string("电话号码不能为空");
    if (!emailField.empty() && !Regex::fullMatch(kEmailPattern, emailField, false))
        return std::string("邮箱格式不正确，请重新输入");
    if (!urlField.empty() && !isWebAddress(urlField))
        return std::string("网址格式不对，请重新输入！");
    if (!text::isDigitalCharacters(phoneField))
        return std::string("电话号码必须为数字！");
    if (!weiboField.empty() && !isWebAddress(weiboField))
        return std::string("微博格式不对，请重新输入！");
    return std::nullopt;
}

std::string MakeCardViewController::getInputString() const {
    // Example: name "Li", company "X" of kind "公司" and phone "123" give
    // "MECARD:N:Li;ORG:公司:X;TEL:123;;". Empty optional parts are left out, but the phone never is.
    std::string s = "MECARD:N:" + nameField + ";";
    if (!companyField.empty())
        s += "ORG:" + identityKind + ":" + companyField + ";";
    if (!jobField.empty())
        s += "TIL:" + jobField + ";";
    s += "TEL:" + phoneField + ";";
    if (!urlField.empty())
        s += "URL:" + urlField + ";";
    if (!weiboField.empty())
        s += "DIV:" + weiboField + ";";
    if (!emailField.empty())
        s += "EMAIL:" + emailField + ";";
    if (!addressField.empty())
        s += "ADR:" + addressField + ";";
    if (!qqField.empty())
        s += "NOTE:" + text::stripBlankCharacter(noteKind) + ":" + qqField + ";";
    // The extra ";" closes the record after the last field's own ";".
    return s + ";";
}

std::string MakeCardViewController::storedContent(const CardMessage& c) {
    auto add = [](std::string& s, const char* tag, const std::optional<std::string>& v) {
        // Absent or empty values are skipped, while the phone below is always written, even when
        // empty.
        if (v && !v->empty())
            s += std::string(tag) + *v + ";";
    };
    std::string s = "MECARD:";
    add(s, "N:", c.nameCard);
    add(s, "ORG:", c.companyCard);
    add(s, "TIL:", c.jobCard);
    s += "TEL:" + c.phoneNumCard.value_or("") + ";";
    add(s, "URL:", c.URLCard);
    add(s, "DIV:", c.weiboCard);
    add(s, "EMAIL:", c.emailCard);
    add(s, "ADR:", c.addressCard);
    add(s, "NOTE:", c.qqCard);
    return s + ";";
}

void MakeCardViewController::toSetCardMessage() {
    // The store binds every value, so an apostrophe is kept as the user typed it.
    CardMessage& c = cardMessage;
    c.nameCard = nameField;
    c.jobCard = jobField;
    c.phoneNumCard = phoneField;
    c.addressCard = addressField;
    c.emailCard = emailField;
    c.weiboCard = weiboField;
    c.URLCard = urlField;
    // Company and note are written back only when filled, so emptying them leaves the record's
    // earlier values in place.
    if (!companyField.empty())
        c.companyCard = identityKind + ":" + companyField;
    if (!qqField.empty())
        c.qqCard = text::stripBlankCharacter(noteKind) + ":" + qqField;
}

bool MakeCardViewController::makeUpCard() {
    if (auto problem = validationProblem()) {
        env().ui().notice(kTitle, *problem);
        return false;
    }
    toSetCardMessage();
    // The picture is attached only when rendering returned a positive count; otherwise qrImageData
    // keeps its earlier value.
    if (QRCodeCreat::renderShared(getInputString()) > 0)
        cardMessage.qrImageData = readFile(QRCodeCreat::sharePath());
    // A failed store stops here, with no sync, notification or pop.
    if (!CardDB::updataWithCardMessage(cardMessage)) {
        env().ui().notice(kTitle, "名片保存失败");
        return false;
    }
    // The local card stands whatever the synchronisation answers.
    auto sync = std::make_shared<Sync>();
    sync->syncNameCard();
    // Posted before the editor is popped.
    env().notifications().post(kSavedNotification);
    env().ui().pop();
    return true;
}

void MakeCardViewController::clickBack() {
    // An editor opened for a scanned card posts this on every exit, before any pop.
    if (_isFromScan)
        env().notifications().post(kScanLeftNotification);
    // Opened from the card screen it goes back one level; otherwise it returns to the root.
    if (_isFromCard)
        env().ui().pop();
    else
        env().ui().popToRoot();
}

} // namespace morvane
