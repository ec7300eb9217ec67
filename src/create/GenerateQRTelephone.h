/*
 * Declares the telephone form. Its single field is checked by its own input check and prefixed
 * with "TEL:" for both contentString and getQrString. It is saved and restored under the "content"
 * key that the mail and text forms also use.
 */
#pragma once
#include "create/GenerateQRForm.h"
#include "create/UITextField_Addition.h"

namespace morvane {

// A telephone number of digits, carried as "TEL:" + number.
class GenerateQRTelephone : public GenerateQRForm {
public:
    UITextField_Addition tel{"电话", 18, "tel"};

    std::string screenName() const override { return "GenerateQRTelephone"; }
    std::string kindKey() const override { return "tel"; }
    bool validate() override { return tel.checkTextFieldInput(); }
    std::string contentString() const override { return getQrString(); }
    std::string getQrString() const { return "TEL:" + tel.text; }
    void storeInto(nlohmann::json& dictionary) const override { putIfNotEmpty(dictionary, "content", tel.text); }
    void fillFrom(const nlohmann::json& dictionary) override { tel.text = jsonTextOf(dictionary, "content"); }
};

} // namespace morvane
