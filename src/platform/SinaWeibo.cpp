#include "platform/SinaWeibo.h"

#include "platform/Facility.h"

namespace morvane {

SinaWeibo& SinaWeibo::shared() {
    return FacilitySlot<SinaWeibo>::current().get([] { return std::make_shared<LinuxSinaWeibo>(); });
}

void SinaWeibo::setShared(std::shared_ptr<SinaWeibo> weibo) {
    FacilitySlot<SinaWeibo>::current().set(std::move(weibo));
}

// The delegate is read when the answer runs: one that left in between is not told.
void LinuxSinaWeibo::logIn() {
    env().loop().post([this] {
        if (delegate_)
            delegate_->sinaweiboLogInDidFail();
    });
}

void LinuxSinaWeibo::logOut() {
    env().loop().post([this] {
        if (delegate_)
            delegate_->sinaweiboDidLogOut();
    });
}

void LinuxSinaWeibo::requestWithPath(const std::string& path, const std::string&, const std::string&,
                                     const std::string&) {
    env().loop().post([this, path] {
        if (delegate_)
            delegate_->sinaweiboRequestDidFinish(path, false);
    });
}

} // namespace morvane
