#pragma once
// Whether the owner of a callback still exists when the callback runs.
#include <memory>

namespace morvane {

// An object keeps one Liveness; each callback it hands out (to the run loop, a request, a
// timer) captures a Watch, and does nothing once the owner has gone:
//     loop.post([this, alive = liveness_.watch()] { if (alive) work(); });
class Liveness {
public:
    class Watch {
    public:
        explicit operator bool() const { return !token_.expired(); }

    private:
        friend class Liveness;
        explicit Watch(std::weak_ptr<const int> token) : token_(std::move(token)) {}
        std::weak_ptr<const int> token_;
    };

    Liveness() = default;
    // A copy is a new owner with its own token.
    Liveness(const Liveness&) : Liveness() {}
    Liveness& operator=(const Liveness&) { return *this; }

    Watch watch() const { return Watch(token_); }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

} // namespace morvane
