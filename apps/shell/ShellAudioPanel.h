#pragma once
#include "platform/RunLoop.h"
#include "platform/Ui.h"
#include "shell/ShellChannel.h"
#include "shell/WebAudio.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace morvane {

class AudioView;

// The recording panel of a page's "audio" command in the browser: what the page draws of
// it, what its inputs do, and a watch that has the state sent again while the panel's
// level and times move (they change on the panel's own timers, not on an input):
//   {"type": "audio", "action": "microphone", "available": true | false}
//   {"type": "audio", "action": "down" | "up" | "play" | "rerecord" | "use" | "cancel"}
// When a watched panel has gone the page is told to let its microphone go.
class ShellAudioPanel {
public:
    static constexpr int64_t kWatchMs = 100;

    ShellAudioPanel(RunLoop& loop, ShellChannel& channel, std::shared_ptr<WebAudio> audio);

    // The description of `screen` when it is the panel; nothing otherwise.
    static std::optional<nlohmann::json> describe(const std::shared_ptr<Screen>& screen);
    // One "audio" input; `top` is the screen on top.
    nlohmann::json input(const nlohmann::json& in, const std::shared_ptr<Screen>& top);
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
