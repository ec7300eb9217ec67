#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace morvane {

// How a recording is written: linear PCM (format 6) at a sample rate, a channel count
// and a sample size, little- or big-endian, integer or float samples.
struct AudioSettings {
    static constexpr int kLinearPCM = 6;
    int format = kLinearPCM;
    double sampleRate = 44100;
    int channels = 2;
    int bitDepth = 16;
    bool bigEndian = false;
    bool floatSamples = false;
};

// A recorder writing one file. Power levels are in decibels (0 loudest, -160 silence).
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;
    virtual bool prepareToRecord() = 0;
    virtual void setMeteringEnabled(bool enabled) = 0;
    virtual bool record() = 0;
    // Ends the recording and keeps it in its file: false, with the reason in `problem`,
    // when it could not be kept (nothing was heard, the file could not be written).
    // Stopping a recorder that does not record keeps nothing new and is true.
    virtual bool stop(std::string& problem) = 0;
    virtual double currentTime() const = 0; // seconds recorded
    virtual void updateMeters() = 0;
    virtual double averagePowerForChannel(int channel) const = 0;
    virtual double peakPowerForChannel(int channel) const = 0;
};

// A player of one file. `finished` and `interrupted` run on the run loop.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void setVolume(double volume) = 0;
    virtual void setNumberOfLoops(int loops) = 0;
    virtual bool play() = 0; // starts or resumes
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual double currentTime() const = 0;
    std::function<void(bool successfully)> finished;
    std::function<void()> interrupted;
};

// The audio session and its devices.
class Audio {
public:
    enum class Category { PlayAndRecord, Playback };

    virtual ~Audio() = default;
    // False when the session cannot take the category (no input device, for one).
    virtual bool setCategory(Category category) = 0;
    virtual bool setActive(bool active) = 0;
    // A recorder for `file` with these settings; nothing when none can be made.
    virtual std::unique_ptr<AudioRecorder> recorder(const std::filesystem::path& file,
                                                    const AudioSettings& settings) = 0;
    // A player of `file`; nothing when the file cannot be played.
    virtual std::unique_ptr<AudioPlayer> player(const std::filesystem::path& file) = 0;
};

} // namespace morvane
