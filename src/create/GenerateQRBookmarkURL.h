#pragma once
#include "create/GenerateQRForm.h"

namespace morvane {

// A web address, normalised to carry a scheme.
class GenerateQRBookmarkURL : public GenerateQRForm {
public:
    std::string url;

    std::string screenName() const override { return "GenerateQRBookmarkURL"; }
    std::string kindKey() const override { return "http"; }
    bool validate() override;
    std::string contentString() const override { return url; }
    void storeInto(nlohmann::json& dictionary) const override;
    void fillFrom(const nlohmann::json& dictionary) override;

    // Spaces at both ends and every leading "http://" removed, then "http://" put in
    // front unless the address names another scheme: "www.a.cn" and "http://http://a.cn"
    // become "http://a.cn"-style addresses, "https://a.cn" stays as it is.
    static std::string normalizedWebAddress(const std::string& address);
};

} // namespace morvane
