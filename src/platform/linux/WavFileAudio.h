#pragma once
#include "platform/Audio.h"
#include "platform/RunLoop.h"

#include <cstdint>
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
    // A 16-bit PCM WAV of interleaved little-endian samples (a last partial frame is
    // left out).
    static std::string makeWave(const std::string& pcm, int rate, int channels);
    // A level of 0..1 (full scale) in decibels, as the meters read it: -160 for silence.
    static double decibels(double level);

private:
    RunLoop& loop_;
    std::filesystem::path recording_;
};

// A player without an output device: a file of `seconds` plays on the run loop's clock
// and ends there, paused and resumed where it was.
class WavFilePlayer : public AudioPlayer {
public:
    WavFilePlayer(RunLoop& loop, double seconds) : loop_(loop), seconds_(seconds) {}
    ~WavFilePlayer() override;
    void setVolume(double) override {}
    void setNumberOfLoops(int) override {}
    bool play() override;
    void pause() override;
    void stop() override;
    double currentTime() const override;

private:
    void cancelTimer();
    RunLoop& loop_;
    double seconds_;
    double played_ = 0;
    bool playing_ = false;
    int64_t startedAt_ = 0;
    RunLoop::TimerId timer_ = 0;
};

} // namespace morvane
