#pragma once
#include "platform/Audio.h"
#include "platform/RunLoop.h"
#include "shell/ShellChannel.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The browser's microphone and speaker. The page opens its microphone when the recording
// panel shows and says whether it may use it. While a recorder records, the page streams
// the samples it hears (16-bit little-endian, interleaved, at the recorder's rate and
// channel count); the recorder meters them and writes them as a WAV file when it stops. A
// player plays its file in the page and keeps its time on the run loop's clock, as the
// page's audio element plays the same length. Runs on the run loop.
class WebAudio : public Audio {
public:
    // A recording never grows past this, whatever the page sends.
    static constexpr double kMaxSeconds = 120;

    WebAudio(RunLoop& loop, ShellChannel& channel) : loop_(loop), channel_(channel) {}

    // Recording needs the page's microphone; playing is always possible.
    bool setCategory(Category category) override;
    bool setActive(bool) override { return true; }
    // Nothing without the microphone, or for other than 16-bit linear PCM.
    std::unique_ptr<AudioRecorder> recorder(const std::filesystem::path& file, const AudioSettings& settings) override;
    // Nothing when the file is no 16-bit PCM WAV.
    std::unique_ptr<AudioPlayer> player(const std::filesystem::path& file) override;

    // The page opened its microphone (true) or could not (false).
    void setMicrophone(bool available) { microphone_ = available; }
    bool microphone() const { return microphone_; }
    // Samples from the page for the recording under way; false when none records.
    bool samples(const std::string& pcm);
    // The file the last player plays, for the page's audio element; nothing when there is
    // none or it cannot be read.
    std::optional<std::string> playing() const;

    struct Recording; // what a recorder and the page's samples share

private:
    RunLoop& loop_;
    ShellChannel& channel_;
    bool microphone_ = false;
    std::weak_ptr<Recording> recording_;
    std::filesystem::path played_;
    int plays_ = 0;
};

} // namespace morvane
