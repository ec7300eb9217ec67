/*
 * Supplies the audio session through the current FacilitySlot. Its factory makes NoAudio, a
 * session without devices, and setShared installs another.
 */
#include "platform/Audio.h"

#include "platform/Facility.h"

namespace morvane {

namespace {
// A machine without sound devices: nothing records and nothing plays.
class NoAudio : public Audio {
public:
    // Only Playback is accepted, so PlayAndRecord fails as it would with no input device.
    // Activation always succeeds, but no recorder or player is ever made.
    bool setCategory(Category category) override { return category == Category::Playback; }
    bool setActive(bool) override { return true; }
    std::unique_ptr<AudioRecorder> recorder(const std::filesystem::path&, const AudioSettings&) override {
        return nullptr;
    }
    std::unique_ptr<AudioPlayer> player(const std::filesystem::path&) override { return nullptr; }
};
} // namespace

Audio& Audio::shared() {
    return FacilitySlot<Audio>::current().get([] { return std::make_shared<NoAudio>(); });
}

void Audio::setShared(std::shared_ptr<Audio> audio) {
    FacilitySlot<Audio>::current().set(std::move(audio));
}

} // namespace morvane
