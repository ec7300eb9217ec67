#pragma once
#include "AccountStore.h"
#include "PathGroup.h"
#include "WeiboBindingStore.h"

#include <memory>

namespace morvane::service {

// "/loganal/user/band/weibos.action": an account binds a microblog token (a JSON body
// with "imei", "accountNumber", "interfaceName", "token", "expireTime", "platform"). Only
// the account that the number and the identity of its login prove binds; the identity
// itself is not kept.
class WeiboBindingPaths : public PathGroup {
public:
    WeiboBindingPaths(std::unique_ptr<WeiboBindingStore> store, std::shared_ptr<AccountStore> accounts)
        : store_(std::move(store)), accounts_(std::move(accounts)) {}
    void mount(httplib::Server& server) override;

private:
    std::unique_ptr<WeiboBindingStore> store_;
    std::shared_ptr<AccountStore> accounts_;
};

} // namespace morvane::service
