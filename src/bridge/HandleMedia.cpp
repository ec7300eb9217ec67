#include "bridge/HandleMedia.h"
#include "platform/Environment.h"

#include "bridge/HandleInnetChk.h"
#include "bridge/Url.h"
#include "platform/Launcher.h"
#include "platform/MediaPlayer.h"

namespace morvane {

void HandleMedia::performActionWithController(HostController* host, bool) {
    if (HandleInnetChk::warnWhenOffline())
        return;
    setHost(host);
    if (!url::isWellFormed(content))
        return; // no URL: nothing plays
    env().mediaPlayer().play(content, [this] {
        // The record read when playback ends: a newer "media" command may have replaced it.
        if (!eventdic)
            return;
        auto it = eventdic->find("functionname");
        env().launcher().openURL(it == eventdic->end() ? "" : it->second);
    });
}

} // namespace morvane
