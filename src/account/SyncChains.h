#pragma once
#include <functional>
#include <vector>

namespace morvane {

// The two sync chains the client runs when the service is reachable through Wi-Fi and
// when a list screen opens: history (upload, then pull) and favourites (the same), side
// by side, after the start of the message sync. While a pair runs no second pair starts.
// A pull that brought at least one item posts "kSYNCUserHisotryComplete" or
// "kSYNCUserFavComplete" so that the list screens reload.
class SyncChains {
public:
    static SyncChains& shared();

    // Starts the chains unless they run; `done` (optional) runs once the running pair
    // has completed all four steps, this call's or the one already under way.
    void start(std::function<void()> done = {});
    bool running() const { return outstanding_ > 0; }

private:
    void chain(bool history);
    void stepDone();
    int outstanding_ = 0;
    std::vector<std::function<void()>> waiting_;
};

} // namespace morvane
