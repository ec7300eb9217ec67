#pragma once
#include "update/ClientEntry.h"

#include <functional>

namespace morvane {

// The manual version check ("检查更新" in the menu): asks the service whether a newer
// client exists, with the request and the reading of the answer of the start-up check,
// and offers to open it. A failed or malformed answer says so and ends the check.
class UpdateApp {
public:
    using Reply = ClientEntry::VersionInfo;

    // Sends the check and shows its outcome; "更新" opens the new version's address outside
    // the client. `finished` runs once the notice has been answered (the screen closes),
    // with the reply (nothing newer when there was none) and whether the service answered.
    void check(std::function<void(const Reply&, bool answered)> finished);
};

} // namespace morvane
