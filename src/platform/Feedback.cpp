/*
 * Gives the current environment one shared feedback object: whatever setShared installed, or else
 * one that only logs each sound id and vibration instead of making them.
 */
#include "platform/Feedback.h"

#include "platform/Facility.h"
#include "platform/Logger.h"

namespace morvane {

namespace {
class SilentFeedback : public Feedback {
public:
    void playSystemSound(int soundId) override { Logger::log("system sound " + std::to_string(soundId)); }
    void vibrate() override { Logger::log("vibrate"); }
};
} // namespace

std::shared_ptr<Feedback> Feedback::shared() {
    return FacilitySlot<Feedback>::current().pointer([] { return std::make_shared<SilentFeedback>(); });
}

void Feedback::setShared(std::shared_ptr<Feedback> feedback) {
    FacilitySlot<Feedback>::current().set(std::move(feedback));
}

} // namespace morvane
