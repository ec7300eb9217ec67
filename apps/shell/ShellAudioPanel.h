#pragma once
#include "platform/RunLoop.h"
#include "shell/ShellChannel.h"
#include "shell/WebAudio.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace morvane {

class AudioView;

// The recording panel of a page's "audio" command in the browser. Its screen adapter
// (kind "audio", in this file) draws it and takes its inputs:
//   {"type": "audio", "action": "down" | "up" | "play" | "rerecord" | "use" | "cancel"}
// The panel's level and times move on its own timers, not on an input: a watch has the
// state sent again while they move, and when the watched panel has gone the page is told
// to let its microphone go.
class ShellAudioPanel {
public:
    static constexpr int64_t kWatchMs = 100;

    ShellAudioPanel(RunLoop& loop, ShellChannel& channel, std::shared_ptr<WebAudio> audio);

    // What the page draws of a panel.
    static nlohmann::json describe(const AudioView& panel);
    // Watches a panel just shown until it goes; `changed` when what it shows has moved.
    void watch(const std::shared_ptr<AudioView>& panel, std::function<void()> changed);

private:
    void tick();

    RunLoop& loop_;
    ShellChannel& channel_;
    std::shared_ptr<WebAudio> audio_;
    std::weak_ptr<AudioView> panel_;
    std::function<void()> changed_;
    nlohmann::json shown_;
    RunLoop::TimerId timer_ = 0;
    // A tick after the panel's owner has gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
