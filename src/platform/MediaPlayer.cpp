#include "platform/MediaPlayer.h"

#include "platform/Facility.h"
#include "platform/Launcher.h"

namespace morvane {

namespace {
// Linux has no player of its own here: the address goes to the desktop's player
// through the launcher, and playback counts as over once it is handed over.
class LauncherMediaPlayer : public MediaPlayer {
public:
    void play(const std::string& url, std::function<void()> ended) override {
        Launcher::shared().openURL(url);
        if (ended)
            env().loop().post(std::move(ended));
    }
};
} // namespace

MediaPlayer& MediaPlayer::shared() {
    return FacilitySlot<MediaPlayer>::current().get([] { return std::make_shared<LauncherMediaPlayer>(); });
}

void MediaPlayer::setShared(std::shared_ptr<MediaPlayer> player) {
    FacilitySlot<MediaPlayer>::current().set(std::move(player));
}

} // namespace morvane
