#pragma once
#include "create/GenerateQRForm.h"
#include "create/UITextField_Addition.h"

#include <optional>

namespace morvane {

// A short message: a number and a text, carried as "smsto:" + number + ":" + text.
class GenerateQRShortMessage : public GenerateQRForm {
public:
    static constexpr const char* kHint = "200个字符以内";
    enum class Editing { Number, Message };

    UITextField_Addition number{"电话", 18, "number"};
    std::string message;

    std::string screenName() const override { return "GenerateQRShortMessage"; }
    std::string kindKey() const override { return "sms"; }
    bool validate() override;
    std::string contentString() const override { return "smsto:" + number.text + ":" + message; }
    // Validates, then the content; nothing when a check failed.
    std::optional<std::string> getQrString();
    void storeInto(nlohmann::json& dictionary) const override;
    void fillFrom(const nlohmann::json& dictionary) override;

    // A tap outside the fields while `field` is edited: true when the keyboard may close,
    // false (after a message) when that field is too long.
    bool touchOutside(Editing field);
};

} // namespace morvane
