#pragma once
#include "platform/Audio.h"
#include "platform/RunLoop.h"

#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

// Sound without sound devices: a recording is the given WAV file (the command line's
// --audio), copied to where the recorder writes when recording stops; its length and
// levels are those of the file, and time runs on the run loop's clock. Playing a file
// takes its length and ends on the loop. Without a file nothing records.
class WavFileAudio : public Audio {
public:
    WavFileAudio(RunLoop& loop, std::filesystem::path recording);

    bool setCategory(Category category) override;
    bool setActive(bool) override { return true; }
    std::unique_ptr<AudioRecorder> recorder(const std::filesystem::path& file, const AudioSettings& settings) override;
    std::unique_ptr<AudioPlayer> player(const std::filesystem::path& file) override;

    // The length in seconds and the levels (dB) of a 16-bit PCM WAV; nothing when the
    // bytes are no such file.
    struct Wave {
        double seconds = 0;
        double averageDb = -160;
        double peakDb = -160;
    };
    static std::optional<Wave> readWave(const std::string& bytes);

private:
    RunLoop& loop_;
    std::filesystem::path recording_;
};

} // namespace morvane
