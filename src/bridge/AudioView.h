#pragma once
#include "platform/Audio.h"
#include "platform/RunLoop.h"
#include "platform/Ui.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace morvane {

class AudioView;

// Hears the recording panel: cancelled, or a recording to use.
class AudioViewDelegate {
public:
    virtual ~AudioViewDelegate() = default;
    virtual void audioViewCancle(AudioView& view) = 0;
    virtual void audioViewUseStorePath(AudioView& view, const std::string& path) = 0;
};

// The recording panel a page's "audio" command lays over its screen: hold to record (up
// to a minute, with the input level and the time left), listen, record again, use or
// cancel. Its buttons and labels are state a front end draws; the display timers run on
// the run loop.
class AudioView : public Screen, public std::enable_shared_from_this<AudioView> {
public:
    static constexpr double kLimitSeconds = 60;
    static constexpr const char* kSoundFileName = "recordedFile.wav";

    struct Button {
        std::string title;
        std::string titleColor = "black";
        bool hidden = false;
    };
    struct Label {
        std::string text;
        std::string color = "black";
        bool hidden = false;
    };

    // The recording is `soundFile` (made in its folder when missing).
    static std::shared_ptr<AudioView> create(std::filesystem::path soundFile);
    ~AudioView() override;
    std::string screenName() const override { return "AudioView"; }

    std::weak_ptr<AudioViewDelegate> delegate;
    const std::filesystem::path soundFile;
    const int recordEncoding = AudioSettings::kLinearPCM;
    const double refreshHz = 1.0 / 30;

    Button recordButton{"按住开始"};
    Button reRecordButton{"重录", "black", true};
    Button useButton{"使用", "black", true};
    Button cancleButton{"取消"};
    Label timeCaption{"剩余时间"};
    Label timeLable{"60''"};
    Label playtimeLable{""};
    bool recordViewHidden = false; // the microphone and its level
    bool playViewHidden = true;
    std::string playButtonImage = "play"; // "play" or "pause"
    double level = 0;                     // the level bar, 0..1
    double peakLevel = 0;
    bool isPlaying = false;
    bool isPlayEnd = true;
    // A recording is there to listen to and use.
    bool hasRecording() const { return haveRecording_; }

    // The record button pressed and let go (inside or outside).
    void recordTouchDown();
    void recordTouchUp();
    void playClick();
    void reRecordClick();
    void cancleClick();
    void useClick();

private:
    explicit AudioView(std::filesystem::path soundFile);
    void startTimer(void (AudioView::*tick)());
    void stopTimer();
    void recordTick();
    void playTick();
    void playEnded();
    void dropDevices();
    static std::string seconds(double value);

    std::unique_ptr<AudioRecorder> recorder_;
    std::unique_ptr<AudioPlayer> player_;
    RunLoop::TimerId timer_ = 0;
    std::shared_ptr<std::function<void()>> timerTask_;
    bool touching_ = false;
    bool recorded_ = false; // this touch started a recording
    bool haveRecording_ = false;
};

} // namespace morvane
