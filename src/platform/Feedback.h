#pragma once
#include <memory>

namespace morvane {

// What tells the user a code was read: a system sound and a vibration.
class Feedback {
public:
    virtual ~Feedback() = default;
    virtual void playSystemSound(int soundId) = 0;
    virtual void vibrate() = 0;
};

} // namespace morvane
