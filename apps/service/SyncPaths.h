#pragma once
#include "AccountStore.h"
#include "PathGroup.h"

#include <memory>

namespace morvane::service {

// The sync paths: history and favourites uploaded (kept by UUID with their status) and
// pulled (every item of the account), the personal card uploaded and pulled, and the
// messages exchanged. Each request names its account by "accountNumber" and proves it by
// "imei", the identity its login received; a request that proves no account is refused
// and reads or writes nothing.
class SyncPaths : public PathGroup {
public:
    explicit SyncPaths(std::shared_ptr<AccountStore> store) : store_(std::move(store)) {}
    void mount(httplib::Server& server) override;

private:
    std::shared_ptr<AccountStore> store_;
};

} // namespace morvane::service
