#pragma once
#include "create/GenerateQRForm.h"
#include "create/UITextField_Addition.h"

namespace morvane {

// A business card, carried MECARD style. The note's kind (QQ, MSN or WeChat) names the
// note field, so it also picks the note's format rule.
class GenerateQRCard : public GenerateQRForm {
public:
    UITextField_Addition name{"姓名", 20, "name"};
    UITextField_Addition company{"公司", 40, "company"};
    UITextField_Addition position{"职位", 20, "position"};
    UITextField_Addition tel{"电话", 18, "tel"};
    UITextField_Addition email{"邮箱", 40, "email"};
    UITextField_Addition note{"Q Q", 40, "note"};
    UITextField_Addition weibo{"微博", 50, "weibo"};
    UITextField_Addition url{"网址", 50, "url"};
    UITextField_Addition address{"地址", 60, "address"};

    std::string noteKind = "Q Q";     // the kind as shown
    bool noteNumericKeyboard = false; // the note takes digits (QQ)

    std::string screenName() const override { return "GenerateQRCard"; }
    std::string kindKey() const override { return "namecard"; }
    bool validate() override;
    std::string contentString() const override { return getQrString(); }
    std::string getQrString() const;
    void storeInto(nlohmann::json& dictionary) const override;
    void fillFrom(const nlohmann::json& dictionary) override;

    // Opens the note kind menu ("QQ", "MSN", "微信", cancel "取消").
    void chooseNoteKind();
    // The menu's answer: 1 QQ, 2 MSN, 3 WeChat; 0 (cancel) keeps the kind.
    void noteKindChosen(int index);
};

} // namespace morvane
