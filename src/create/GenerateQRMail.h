/*
 * Declares the e-mail form. Its one field is checked by the field's own input check and prefixed
 * with "mailto:" for the code. It is saved and restored under the "content" key.
 */
#pragma once
#include "create/GenerateQRForm.h"
#include "create/UITextField_Addition.h"

namespace morvane {

// An e-mail address, carried as "mailto:" + address.
class GenerateQRMail : public GenerateQRForm {
public:
    UITextField_Addition mail{"邮箱", 40, "mail"};

    std::string screenName() const override { return "GenerateQRMail"; }
    std::string kindKey() const override { return "email"; }
    bool validate() override { return mail.checkTextFieldInput(); }
    std::string contentString() const override { return "mailto:" + mail.text; }
    void storeInto(nlohmann::json& dictionary) const override { putIfNotEmpty(dictionary, "content", mail.text); }
    // Overwrites the field with whatever jsonTextOf reads for "content", so an earlier value never
    // survives a fill.
    void fillFrom(const nlohmann::json& dictionary) override { mail.text = jsonTextOf(dictionary, "content"); }
};

} // namespace morvane
