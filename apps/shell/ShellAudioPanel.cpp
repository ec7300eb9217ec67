#include "shell/ShellAudioPanel.h"

#include "bridge/AudioView.h"
#include "platform/JsonText.h"
#include "platform/Text.h"
#include "shell/ShellIo.h"

namespace morvane {

namespace {

using shellio::refused;

nlohmann::json button(const AudioView::Button& b) {
    return {{"title", b.title}, {"color", b.titleColor}, {"hidden", b.hidden}};
}

nlohmann::json label(const AudioView::Label& l) {
    return {{"text", l.text}, {"color", l.color}, {"hidden", l.hidden}};
}

} // namespace

ShellAudioPanel::ShellAudioPanel(RunLoop& loop, ShellChannel& channel, std::shared_ptr<WebAudio> audio)
    : loop_(loop), channel_(channel), audio_(std::move(audio)) {}

std::optional<nlohmann::json> ShellAudioPanel::describe(const std::shared_ptr<Screen>& screen) {
    auto panel = std::dynamic_pointer_cast<AudioView>(screen);
    if (!panel)
        return std::nullopt;
    const AudioView& p = *panel;
    return nlohmann::json{{"kind", "audio"},
                          {"record", button(p.recordButton)},
                          {"reRecord", button(p.reRecordButton)},
                          {"use", button(p.useButton)},
                          {"cancel", button(p.cancleButton)},
                          {"timeCaption", label(p.timeCaption)},
                          {"time", label(p.timeLable)},
                          {"playTime", label(p.playtimeLable)},
                          {"recordViewHidden", p.recordViewHidden},
                          {"playViewHidden", p.playViewHidden},
                          {"playImage", p.playButtonImage},
                          {"level", p.level},
                          {"peak", p.peakLevel},
                          {"playing", p.isPlaying}};
}

nlohmann::json ShellAudioPanel::input(const nlohmann::json& in, const std::shared_ptr<Screen>& top) {
    const std::string action = jsonTextOf(in, "action");
    if (action == "microphone") {
        audio_->setMicrophone(in.value("available", false));
        return {{"ok", true}};
    }
    auto panel = std::dynamic_pointer_cast<AudioView>(top);
    if (!panel)
        return refused("no recording panel is open");
    if (action == "down")
        panel->recordTouchDown();
    else if (action == "up")
        panel->recordTouchUp();
    else if (action == "play")
        panel->playClick();
    else if (action == "rerecord")
        panel->reRecordClick();
    else if (action == "use")
        panel->useClick();
    else if (action == "cancel")
        panel->cancleClick();
    else
        return refused("unknown audio action");
    return {{"ok", true}};
}

void ShellAudioPanel::watch(const std::shared_ptr<AudioView>& panel, std::function<void()> changed) {
    panel_ = panel;
    changed_ = std::move(changed);
    shown_ = describe(panel).value_or(nullptr);
    if (!timer_)
        tick();
}

void ShellAudioPanel::tick() {
    timer_ = 0;
    auto panel = panel_.lock();
    if (!panel) {
        channel_.send({{"t", "audio"}, {"action", "close"}});
        audio_->setMicrophone(false);
        return;
    }
    if (auto now = describe(panel); now && *now != shown_) {
        shown_ = *now;
        if (changed_)
            changed_();
    }
    std::weak_ptr<bool> alive = alive_;
    timer_ = loop_.postDelayed(kWatchMs, [this, alive] {
        if (alive.lock())
            tick();
    });
}

} // namespace morvane
