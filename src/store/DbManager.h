#pragma once
#include <functional>
#include <optional>

namespace morvane {

// The base of the store facades: which store a call goes to. The account state decides,
// at every call: the shared store while logged out (status 2), the per-user store for
// every other status.
class DbManager {
public:
    enum class StoreClass { Shared, PerUser };

    static StoreClass useClass();
    // The account status (0 logged in, 1 registered, 2 logged out).
    static int accountStatus();
    // The account state registers where its status is read. While no source is set, or
    // the source answers nothing (its owner is gone), the status mirrored in the
    // preferences is used: 2 without a stored "UserID", else "UserStates".
    static void setAccountStatusSource(std::function<std::optional<int>()> source);
};

} // namespace morvane
