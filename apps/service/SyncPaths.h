#pragma once
#include "AccountStore.h"
#include "PathGroup.h"

#include <cstdint>

#include <memory>

namespace morvane::service {

// The sync paths: history and favourites uploaded (kept by UUID with their status) and
// pulled (every item of the account), the personal card uploaded and pulled, and the
// messages exchanged. Each request names its account by "accountNumber" and proves it by
// "imei", the identity its login received; a request that proves no account is refused
// and reads or writes nothing; one whose fields have the wrong types is answered 400 with
// the reason.
//
// A pull may be read in pages, which a client asks for and a service of old ignores: the
// request adds "pageSize" (1 to kMaxPageSize items) and "pageAfter" (0 at first); a reply
// that is not the last page carries the header kNextPageHeader, whose value is the
// "pageAfter" of the next request. The reply stays the plain list either way.
class SyncPaths : public PathGroup {
public:
    static constexpr const char* kPageSizeKey = "pageSize";
    static constexpr const char* kPageAfterKey = "pageAfter";
    static constexpr const char* kNextPageHeader = "X-Morvane-Next-Page";
    static constexpr int64_t kMaxPageSize = 20000;

    explicit SyncPaths(std::shared_ptr<AccountStore> store) : store_(std::move(store)) {}
    void mount(httplib::Server& server) override;

private:
    std::shared_ptr<AccountStore> store_;
};

} // namespace morvane::service
