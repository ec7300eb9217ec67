#pragma once
#include "platform/Feedback.h"
#include "shell/ShellChannel.h"

namespace morvane {

// The read-a-code feedback in the browser: a short tone through Web Audio for the system
// sound, and navigator.vibrate where the device has it.
class WebFeedback : public Feedback {
public:
    explicit WebFeedback(ShellChannel& channel) : channel_(channel) {}
    void playSystemSound(int soundId) override { channel_.send({{"t", "sound"}, {"id", soundId}}); }
    void vibrate() override { channel_.send({{"t", "vibrate"}}); }

private:
    ShellChannel& channel_;
};

} // namespace morvane
