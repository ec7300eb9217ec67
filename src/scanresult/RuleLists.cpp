#include "scanresult/RuleLists.h"

#include "platform/Environment.h"

namespace morvane {

RuleLists& RuleLists::shared() { return env().service<RuleLists>(); }

void RuleLists::reload() {
    auto qr = std::make_shared<const std::vector<RegularContent>>(RegularContent::findAllQrCode());
    auto oned = std::make_shared<const std::vector<RegularContent>>(RegularContent::findAllOneDCode());
    std::lock_guard lock(mutex_);
    qr_ = std::move(qr);
    oned_ = std::move(oned);
    loaded_ = true;
}

void RuleLists::ensureLoaded() {
    {
        std::lock_guard lock(mutex_);
        if (loaded_)
            return;
    }
    reload();
}

RuleLists::List RuleLists::QrCode_Array() {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    return qr_;
}

RuleLists::List RuleLists::OneDCode_Array() {
    ensureLoaded();
    std::lock_guard lock(mutex_);
    return oned_;
}

RuleLists::List RuleLists::forCodeType(const std::string& codeType) {
    if (codeType == "qrcode")
        return QrCode_Array();
    if (codeType == "onedcode")
        return OneDCode_Array();
    return std::make_shared<const std::vector<RegularContent>>();
}

} // namespace morvane
