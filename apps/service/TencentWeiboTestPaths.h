#pragma once
#include "PathGroup.h"
#include "TencentWeiboStore.h"

#include <atomic>
#include <memory>
#include <string>

namespace morvane::service {

// A stand-in for the Tencent Weibo open platform, for tests and demonstrations on one
// machine (the service mounts it only on a loopback address): the authorisation page
// approves at once and redirects with a code and an open id, the token path redeems the
// code or a refresh token for the client id and secret it was started with, and the
// picture post keeps what it received.
class TencentWeiboTestPaths : public PathGroup {
public:
    TencentWeiboTestPaths(std::unique_ptr<TencentWeiboStore> store, std::string clientId, std::string clientSecret)
        : store_(std::move(store)), clientId_(std::move(clientId)), clientSecret_(std::move(clientSecret)) {}
    void mount(httplib::Server& server) override;

private:
    std::unique_ptr<TencentWeiboStore> store_;
    std::string clientId_, clientSecret_;
    std::atomic<int> approvals_{0};
};

} // namespace morvane::service
