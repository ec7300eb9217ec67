/*
 * Bridges an AudioView recording panel to the browser shell. The "audio" adapter describes the
 * panel as JSON, maps the browser's audio actions onto the panel's handlers, and cancels the panel
 * on close. When the panel is shown, willShow passes it to the context's ShellAudioPanel, whose
 * watch starts a tick on the run loop that posts itself again every kWatchMs. Each tick compares a
 * fresh description with the last one sent and calls the change notice when they differ. Once the
 * weak reference to the panel has expired, the tick sends a close event, turns the microphone off
 * and posts no further timer.
 */
#include "shell/ShellAudioPanel.h"

#include "bridge/AudioView.h"
#include "platform/JsonText.h"
#include "shell/ShellIo.h"
#include "shell/ShellScreens.h"

namespace morvane {

namespace {

using shellio::refused;

nlohmann::json button(const AudioView::Button& b) {
    return {{"title", b.title}, {"color", b.titleColor}, {"hidden", b.hidden}};
}

nlohmann::json label(const AudioView::Label& l) {
    return {{"text", l.text}, {"color", l.color}, {"hidden", l.hidden}};
}

class AudioPanelScreen : public ShellScreenAdapter {
public:
    std::string kind() const override { return "audio"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        return ShellAudioPanel::describe(*as<AudioView>(screen));
    }

    void willShow(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const override {
        context.audioPanel().watch(as<AudioView>(screen), context.changeNotice());
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        // Returning nullopt marks an input as not meant for this screen, while an audio input with
        // an unrecognised action gets a refused answer instead.
        if (jsonTextOf(in, "type") != "audio")
            return std::nullopt;
        const auto panel = as<AudioView>(screen);
        const std::string action = jsonTextOf(in, "action");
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
        return nlohmann::json{{"ok", true}};
    }

    // Closing the screen behaves like pressing its cancel button.
    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<AudioView>(screen)->cancleClick();
    }
};

} // namespace

std::unique_ptr<ShellScreenAdapter> shellscreens::audioPanel() {
    return std::make_unique<AudioPanelScreen>();
}

ShellAudioPanel::ShellAudioPanel(RunLoop& loop, ShellChannel& channel, std::shared_ptr<WebAudio> audio)
    : loop_(loop), channel_(channel), audio_(std::move(audio)) {}

nlohmann::json ShellAudioPanel::describe(const AudioView& p) {
    return {{"record", button(p.recordButton)},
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

void ShellAudioPanel::watch(const std::shared_ptr<AudioView>& panel, std::function<void()> changed) {
    panel_ = panel;
    changed_ = std::move(changed);
    // The baseline is taken now, so the first tick notifies only if something has moved since the
    // panel was shown.
    shown_ = describe(*panel);
    // A pending timer keeps running, so watching again only swaps the panel and notice without
    // starting a second chain of ticks.
    if (!timer_)
        tick();
}

void ShellAudioPanel::tick() {
    // This is cleared first so that, when the panel is gone and no timer is posted, a later watch
    // sees zero and starts the chain again.
    timer_ = 0;
    auto panel = panel_.lock();
    if (!panel) {
        channel_.send({{"t", "audio"}, {"action", "close"}});
        audio_->setMicrophone(false);
        return;
    }
    // The whole description is compared, so a level going from 0.3 to 0.4 alone is enough to call
    // the change notice.
    if (auto now = describe(*panel); now != shown_) {
        shown_ = now;
        if (changed_)
            changed_();
    }
    // The callback holds only a weak reference to alive_, which dies with this object, so a timer
    // that fires afterwards skips tick and touches no freed members.
    std::weak_ptr<bool> alive = alive_;
    timer_ = loop_.postDelayed(kWatchMs, [this, alive] {
        if (alive.lock())
            tick();
    });
}

} // namespace morvane
