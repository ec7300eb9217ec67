/*
 * Runs the recording panel's state machine on the run loop. Pressing the record button starts a
 * recorder on soundFile and a repeating timer that feeds the level bars and countdown. Letting go,
 * or reaching the 60-second limit, stops the recorder and swaps the record controls for play,
 * re-record and use. Playback builds a player on the same file and reuses the single timer slot
 * for its elapsed time, so only one timer runs at a time. Cancel and use release both devices
 * before telling the delegate, which may drop the panel.
 */
#include "bridge/AudioView.h"

#include "platform/Environment.h"

#include <cmath>
#include <cstdio>

namespace morvane {

namespace {
// Converts a decibel reading to a 0..1 bar value: -160 dB or lower is silence (0), -20 dB gives
// 10^-1 = 0.1, 0 dB gives 1, and any positive reading is capped at 1.
double linear(double decibels) {
    return decibels <= -160 ? 0 : std::min(1.0, std::pow(10.0, decibels / 20));
}
} // namespace

// Folder creation errors are swallowed through ec. The constructor is private, so plain new is
// used instead of make_shared.
std::shared_ptr<AudioView> AudioView::create(std::filesystem::path soundFile) {
    std::error_code ec;
    std::filesystem::create_directories(soundFile.parent_path(), ec);
    return std::shared_ptr<AudioView>(new AudioView(std::move(soundFile)));
}

AudioView::AudioView(std::filesystem::path file) : soundFile(std::move(file)) {}

// Cancels any pending tick so the run loop is not left holding a callback for this view.
AudioView::~AudioView() {
    stopTimer();
}

// Rounds to whole seconds with two quote marks, e.g. 59.6 gives "60''" and 4.2 gives "4''".
std::string AudioView::seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f''", value);
    return text;
}

// Starts one repeating tick at refreshHz seconds apart, replacing any running one, so record and
// play ticks never run together.
void AudioView::startTimer(void (AudioView::*tick)()) {
    stopTimer();
    std::weak_ptr<AudioView> weak = weak_from_this();
    // With refreshHz = 1/30 this is lround(33.33) = 33 ms between ticks.
    const auto every = static_cast<int64_t>(std::lround(refreshHz * 1000));
    // A repeating timer: each turn schedules the next before it runs.
    auto fire = std::make_shared<std::function<void()>>();
    *fire = [weak, tick, every, fire = std::weak_ptr<std::function<void()>>(fire)] {
        // The task holds only a weak reference to itself. timerTask_ is the owner, so stopTimer's
        // reset makes an already queued turn find nothing and return.
        auto self = weak.lock();
        auto next = fire.lock();
        if (!self || !next)
            return;
        // Posting the next turn before calling tick lets the tick stop the timer itself
        // (recordTick ending in recordTouchUp) and cancel that just-posted turn.
        self->timer_ = env().loop().postDelayed(every, *next);
        (self.get()->*tick)();
    };
    timerTask_ = fire;
    timer_ = env().loop().postDelayed(every, *fire);
}

// The cancel is skipped when no environment is current, as can happen during teardown; the id and
// task are cleared either way.
void AudioView::stopTimer() {
    if (timer_ && Environment::hasCurrent())
        env().loop().cancel(timer_);
    timer_ = 0;
    timerTask_.reset();
}

// Clears the previous outcome first, so a new press never shows an older recording as usable.
void AudioView::recordTouchDown() {
    touching_ = true;
    recorded_ = false;
    haveRecording_ = false;
    timeLable.color = "white";
    recordButton.title = "松手结束";
    recordButton.titleColor = "white";
    recorder_.reset();
    Audio& audio = env().audio();
    // If the session category cannot be set, no recorder or countdown starts, but touching_ stays
    // set so the release still resets the button.
    if (!audio.setCategory(Audio::Category::PlayAndRecord))
        return;
    audio.setActive(true);
    AudioSettings settings;
    settings.format = recordEncoding;
    recorder_ = audio.recorder(soundFile, settings);
    if (recorder_ && recorder_->prepareToRecord()) {
        recorder_->setMeteringEnabled(true);
        // recorded_ is true only when recording really began; the countdown timer starts even if
        // it did not, and then stays at 60''.
        recorded_ = recorder_->record();
    }
    startTimer(&AudioView::recordTick);
}

void AudioView::recordTick() {
    if (recorder_ && recorded_) {
        recorder_->updateMeters();
        level = linear(recorder_->averagePowerForChannel(0));
        peakLevel = linear(recorder_->peakPowerForChannel(0));
    }
    // Example: 55.2 s recorded leaves 4.8, which turns the label red and shows "5''"; at 60 s or
    // more the label reads "0''".
    const double elapsed = recorder_ && recorded_ ? recorder_->currentTime() : 0;
    const double remaining = kLimitSeconds - elapsed;
    if (remaining <= 5)
        timeLable.color = "red";
    timeLable.text = seconds(std::max(remaining, 0.0));
    // A recording ends at its minute, as if the button were let go.
    if (remaining <= 0)
        recordTouchUp();
}

void AudioView::recordTouchUp() {
    // Guards against a second stop, such as the real release arriving after the time limit already
    // ended the recording.
    if (!touching_)
        return;
    touching_ = false;
    stopTimer();
    std::string problem;
    // With no recorder there is nothing to stop, so the result counts as kept and only recorded_
    // decides below.
    const bool kept = !recorder_ || recorder_->stop(problem);
    level = peakLevel = 0;
    recordButton.title = "按住开始";
    recordButton.titleColor = "black";
    if (!recorded_ || !kept) {
        // Nothing was recorded, or it could not be kept: there is nothing to listen to or
        // use (an earlier file must not be offered in its place).
        timeLable = Label{"60''"};
        // A notice appears only when recording started but stop reported a problem; a recording
        // that never started fails silently.
        if (recorded_)
            env().ui().notice("提示", "录音未能保存: " + problem);
        return;
    }
    haveRecording_ = true;
    recordButton.hidden = true;
    recordViewHidden = true;
    reRecordButton.hidden = false;
    playViewHidden = false;
    useButton.hidden = false;
    playtimeLable.text.clear();
}

// Toggles playback: while playing it pauses, leaving player_ in place so the next click resumes
// from the same point.
void AudioView::playClick() {
    if (isPlaying) {
        if (player_)
            player_->pause();
        playButtonImage = "play";
        isPlaying = false;
        return;
    }
    // A fresh player is built after the previous one finished or when none exists. Only finished
    // sets isPlayEnd; an interruption does not, so that case resumes the old player.
    if (isPlayEnd || !player_) {
        Audio& audio = env().audio();
        audio.setCategory(Audio::Category::Playback);
        player_ = audio.player(soundFile);
        if (!player_)
            return;
        player_->setVolume(1.0);
        player_->setNumberOfLoops(0);
        std::weak_ptr<AudioView> weak = weak_from_this();
        // Callbacks capture a weak reference so a player outliving the panel does not keep it
        // alive or touch it.
        player_->finished = [weak](bool) {
            if (auto self = weak.lock()) {
                self->isPlayEnd = true;
                self->playEnded();
            }
        };
        player_->interrupted = [weak] {
            if (auto self = weak.lock())
                self->playEnded();
        };
    }
    // If play fails, the button and flags keep their paused state.
    if (!player_->play())
        return;
    isPlayEnd = false;
    isPlaying = true;
    playButtonImage = "pause";
    startTimer(&AudioView::playTick);
}

void AudioView::playTick() {
    if (player_)
        playtimeLable.text = seconds(player_->currentTime());
}

void AudioView::playEnded() {
    isPlaying = false;
    playButtonImage = "play";
    stopTimer();
}

// Setting isPlayEnd forces the next play to build a new player, since the file will be overwritten
// by the next recording.
void AudioView::reRecordClick() {
    if (player_)
        player_->stop();
    isPlaying = false;
    isPlayEnd = true;
    playButtonImage = "play";
    stopTimer();
    haveRecording_ = false;
    timeLable = Label{"60''"};
    playViewHidden = true;
    useButton.hidden = true;
    reRecordButton.hidden = true;
    recordButton.hidden = false;
    recordViewHidden = false;
}

// Shared by cancel and use: stops the timer and both devices, then releases them.
void AudioView::dropDevices() {
    stopTimer();
    if (player_)
        player_->stop();
    player_.reset();
    std::string ignored; // the panel goes: a recording it could not keep is not wanted
    if (recorder_)
        recorder_->stop(ignored);
    recorder_.reset();
}

void AudioView::cancleClick() {
    // keep holds the panel alive until this method returns, even if the delegate drops the last
    // other reference.
    auto keep = shared_from_this(); // the delegate removes the panel
    dropDevices();
    if (auto d = delegate.lock())
        d->audioViewCancle(*this);
}

// Does nothing until a recording has been kept, so the delegate is never handed a missing or stale
// file.
void AudioView::useClick() {
    if (!haveRecording_)
        return;
    auto keep = shared_from_this(); // the delegate removes the panel
    dropDevices();
    if (auto d = delegate.lock())
        d->audioViewUseStorePath(*this, soundFile.string());
}

} // namespace morvane
