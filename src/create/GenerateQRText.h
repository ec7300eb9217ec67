#pragma once
#include "create/GenerateQRForm.h"

namespace morvane {

// A free text of at most 200 characters, carried exactly as entered.
class GenerateQRText : public GenerateQRForm {
public:
    static constexpr int kMaxLength = 200;
    static constexpr const char* kHint = "200个字符以内";

    std::string text;

    std::string screenName() const override { return "GenerateQRText"; }
    std::string kindKey() const override { return "text"; }
    bool validate() override;
    std::string contentString() const override { return text; }
    void storeInto(nlohmann::json& dictionary) const override;
    void fillFrom(const nlohmann::json& dictionary) override;
};

} // namespace morvane
