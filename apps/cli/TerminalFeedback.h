#pragma once
#include "CliEvents.h"

#include "platform/Feedback.h"

namespace morvane::cli {

// The default video device of the camera options.
inline constexpr const char* kDefaultDevice = "/dev/video0";

// The terminal bell stands in for the system sound; a vibration has nothing to stand in
// for it. Both are reported as events.
class TerminalFeedback : public Feedback {
public:
    explicit TerminalFeedback(CliEvents& events) : events_(events) {}
    void playSystemSound(int soundId) override;
    void vibrate() override;

private:
    CliEvents& events_;
};

} // namespace morvane::cli
