/*
 * Provides recording and playback through the browser page. A recorder and the page's sample
 * stream share one Recording: the recorder owns it and WebAudio holds it weakly, so samples
 * arriving after the recorder is gone are refused. record() clears the buffer and asks the page to
 * stream, samples() feeds take(), which caps the length and sums the meter values, and stop() ends
 * the stream and writes the PCM as a WAV file. A player reads the WAV for its length, keeps time
 * through WavFilePlayer, and tells the page to play, pause or stop the file named by a rising
 * serial.
 */
#include "shell/WebAudio.h"

#include "platform/FileUtil.h"
#include "platform/linux/WavFileAudio.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace morvane {

struct WebAudio::Recording {
    int rate = 0;
    int channels = 0;
    bool on = false;
    int64_t startedAt = 0;
    std::string pcm;
    // The levels of the samples since the meters were last read, and the last levels read.
    double squares = 0;
    double peak = 0;
    size_t count = 0;
    double averageDb = -160;
    double peakDb = -160;

    // Bytes per sample frame: 2 for mono, 4 for stereo.
    size_t frameBytes() const { return static_cast<size_t>(channels) * 2; }
    // Example: stereo at 44100 Hz gives 120 × 44100 × 4 = 21,168,000 bytes.
    size_t maxBytes() const { return static_cast<size_t>(kMaxSeconds * rate) * frameBytes(); }

    void take(const std::string& bytes) {
        // Trims to whole frames (stereo, 10 bytes → 8), then to the room left; the inner min keeps
        // the subtraction from wrapping once pcm is full.
        size_t usable = bytes.size() / frameBytes() * frameBytes();
        usable = std::min(usable, maxBytes() - std::min(maxBytes(), pcm.size()));
        // Each little-endian pair becomes a value in [-1, 1); for example, 0x00, 0x80 is -32768,
        // which gives -1.0.
        for (size_t at = 0; at + 1 < usable; at += 2) {
            const auto low = static_cast<unsigned char>(bytes[at]);
            const auto high = static_cast<unsigned char>(bytes[at + 1]);
            const double v = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8)) / 32768.0;
            squares += v * v;
            peak = std::max(peak, std::fabs(v));
            ++count;
        }
        // Only the metered, usable bytes are kept; any partial frame and anything past the limit
        // are dropped.
        pcm.append(bytes, 0, usable);
    }
};

namespace {

class WebRecorder : public AudioRecorder {
public:
    WebRecorder(RunLoop& loop, ShellChannel& channel, std::filesystem::path file,
                std::shared_ptr<WebAudio::Recording> recording)
        : loop_(loop), channel_(channel), file_(std::move(file)), r_(std::move(recording)) {}
    // A recorder dropped while it records keeps nothing; the page stops sending.
    ~WebRecorder() override {
        // The page is told to stop streaming only when the recorder was still recording.
        if (r_->on)
            channel_.send({{"t", "audio"}, {"action", "recordEnd"}});
        r_->on = false;
    }

    bool prepareToRecord() override { return true; }
    void setMeteringEnabled(bool enabled) override { metering_ = enabled; }
    bool record() override {
        // Calling record again while recording keeps the samples; a fresh start clears the
        // previous take.
        if (r_->on)
            return true;
        r_->on = true;
        r_->pcm.clear();
        r_->startedAt = loop_.clock().nowMs();
        channel_.send({{"t", "audio"}, {"action", "record"}, {"rate", r_->rate}, {"channels", r_->channels}});
        return true;
    }
    // The samples heard so far become the file; those the page sends later are dropped.
    bool stop(std::string& problem) override {
        if (!r_->on)
            return true;
        r_->on = false;
        channel_.send({{"t", "audio"}, {"action", "recordEnd"}});
        // With no samples, no file is written and the failure carries a message.
        if (r_->pcm.empty()) {
            problem = "没有收到麦克风的声音";
            return false;
        }
        if (writeFileAtomic(file_, WavFileAudio::makeWave(r_->pcm, r_->rate, r_->channels)))
            return true;
        problem = file_.string() + ": " + std::strerror(errno);
        return false;
    }
    double currentTime() const override {
        // Example: started at 1000 ms, now 3500 ms → 2.5 s; 0 when not recording.
        return r_->on ? static_cast<double>(loop_.clock().nowMs() - r_->startedAt) / 1000.0 : 0;
    }
    // Levels of what came since the last reading; the last ones again when nothing came.
    void updateMeters() override {
        if (!metering_ || r_->count == 0)
            return;
        // The RMS over the samples since the last reading; the sums reset so the next reading
        // covers only new samples.
        r_->averageDb = WavFileAudio::decibels(std::sqrt(r_->squares / static_cast<double>(r_->count)));
        r_->peakDb = WavFileAudio::decibels(r_->peak);
        r_->squares = r_->peak = 0;
        r_->count = 0;
    }
    // -160 when metering is off, which is also the value before any reading.
    double averagePowerForChannel(int) const override { return metering_ ? r_->averageDb : -160; }
    double peakPowerForChannel(int) const override { return metering_ ? r_->peakDb : -160; }

private:
    RunLoop& loop_;
    ShellChannel& channel_;
    std::filesystem::path file_;
    std::shared_ptr<WebAudio::Recording> r_;
    bool metering_ = false;
};

// The page's audio element plays the file (`serial` tells it which one to fetch) while
// the clock keeps its time.
class WebPlayer : public WavFilePlayer {
public:
    WebPlayer(RunLoop& loop, ShellChannel& channel, double seconds, int serial)
        : WavFilePlayer(loop, seconds), channel_(channel), serial_(serial) {}
    bool play() override {
        if (!WavFilePlayer::play())
            return false;
        tell("play");
        return true;
    }
    void pause() override {
        WavFilePlayer::pause();
        tell("pause");
    }
    void stop() override {
        WavFilePlayer::stop();
        tell("stop");
    }

private:
    void tell(const char* action) { channel_.send({{"t", "audio"}, {"action", action}, {"serial", serial_}}); }
    ShellChannel& channel_;
    int serial_;
};

} // namespace

bool WebAudio::setCategory(Category category) {
    // Playback is always allowed; any other category needs the page's microphone.
    return category == Category::Playback || microphone_;
}

std::unique_ptr<AudioRecorder> WebAudio::recorder(const std::filesystem::path& file, const AudioSettings& settings) {
    // Accepts only 16-bit little-endian integer linear PCM, 1–2 channels, 8000–96000 Hz; anything
    // else, or no microphone, yields nullptr.
    if (!microphone_ || settings.format != AudioSettings::kLinearPCM || settings.bitDepth != 16 ||
        settings.floatSamples || settings.bigEndian || settings.channels < 1 || settings.channels > 2 ||
        settings.sampleRate < 8000 || settings.sampleRate > 96000)
        return nullptr;
    auto recording = std::make_shared<Recording>();
    recording->rate = static_cast<int>(settings.sampleRate);
    recording->channels = settings.channels;
    // The newest recorder's Recording replaces the last, so the page's samples feed only it.
    recording_ = recording;
    return std::make_unique<WebRecorder>(loop_, channel_, file, std::move(recording));
}

std::unique_ptr<AudioPlayer> WebAudio::player(const std::filesystem::path& file) {
    // An unreadable or non-WAV file gives no player and leaves played_ as it was.
    auto bytes = readFile(file);
    auto wave = bytes ? WavFileAudio::readWave(*bytes) : std::nullopt;
    if (!wave)
        return nullptr;
    played_ = file;
    // Each player gets a new serial, starting at 1, so the page fetches the newest file.
    return std::make_unique<WebPlayer>(loop_, channel_, wave->seconds, ++plays_);
}

bool WebAudio::samples(const std::string& pcm) {
    // The lock fails once the recorder has been destroyed.
    auto recording = recording_.lock();
    if (!recording || !recording->on)
        return false;
    recording->take(pcm);
    return true;
}

std::optional<std::string> WebAudio::playing() const {
    if (played_.empty())
        return std::nullopt;
    // The file is read at each call, so the page gets its current contents.
    return readFile(played_);
}

} // namespace morvane
