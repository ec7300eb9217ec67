#pragma once
#include "platform/Ui.h"
#include "store/CardMessage.h"

#include <optional>
#include <string>

namespace morvane {

// The personal business card's editor: nine fields, the company kind ("公司" or "学校")
// and the messaging kind ("QQ", "MSN" or "微信"). It checks the fields, renders the card's
// code, stores the card and starts its synchronisation with the account.
class MakeCardViewController : public Screen {
public:
    // The field limits, measured as UTF-16 bytes that are not zero after trimming spaces.
    enum Field { Name, Job, Phone, Company, Address, Email, Weibo, Messaging, Web, FieldCount };
    static int limit(Field field);
    // Whether an edit of `rangeLength` characters may change a field holding `current`:
    // refused once the text is above its limit, unless the edit replaces one character.
    static bool shouldChange(Field field, const std::string& current, size_t rangeLength);

    explicit MakeCardViewController(std::optional<CardMessage> card = std::nullopt, bool fromCard = false,
                                    bool fromScan = false);
    std::string screenName() const override { return "MakeCardViewController"; }

    std::string nameField, jobField, phoneField, companyField, addressField, emailField, weiboField, qqField, urlField;
    std::string identityKind = "公司";
    std::string noteKind = "QQ";
    CardMessage cardMessage;
    bool _isFromCard = false;
    bool _isFromScan = false;

    // The menus' answers: index 0 is "取消" and keeps the kind; a kind empties its field.
    void identityKindChosen(int index);
    void noteKindChosen(int index);

    // The first check the fields fail, as the notice shows it; nothing when they pass.
    std::optional<std::string> validationProblem() const;
    // Checks the fields (a failure shows its notice) and saves; true when the card was stored.
    bool makeUpCard();
    // Fills the record from the fields.
    void toSetCardMessage();
    // The code's content from the fields as typed.
    std::string getInputString() const;
    // The code's content of a stored card (whose company and messaging id carry their kind).
    static std::string storedContent(const CardMessage& card);

    // Posted once the card was saved; the card screen reloads.
    static constexpr const char* kSavedNotification = "刷新我的名片页面";
    // Posted when the editor opened for a scanned card is left; the card screen closes.
    static constexpr const char* kScanLeftNotification = "扫码后的生成名片";
    void clickBack();
};

} // namespace morvane
