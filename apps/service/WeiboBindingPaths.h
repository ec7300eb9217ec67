#pragma once
#include "PathGroup.h"
#include "WeiboBindingStore.h"

#include <memory>

namespace morvane::service {

// "/loganal/user/band/weibos.action": an account binds a microblog token (a JSON body
// with "imei", "accountNumber", "interfaceName", "token", "expireTime", "platform").
class WeiboBindingPaths : public PathGroup {
public:
    explicit WeiboBindingPaths(std::unique_ptr<WeiboBindingStore> store) : store_(std::move(store)) {}
    void mount(httplib::Server& server) override;

private:
    std::unique_ptr<WeiboBindingStore> store_;
};

} // namespace morvane::service
