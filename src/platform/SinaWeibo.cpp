#include "platform/SinaWeibo.h"

#include "platform/Environment.h"

namespace morvane {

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
