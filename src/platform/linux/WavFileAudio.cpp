/*
 * Models recording and playback with WAV files and run-loop timers, producing no sound. A recorder
 * copies a configured source WAV to its target when stopped and reports the source's fixed
 * loudness as its meter levels. A player runs a timer for the file's length and calls finished
 * when it fires. makeWave builds a 16-bit PCM WAV, and readWave parses one into its length and its
 * RMS and peak levels in decibels.
 */
#include "platform/linux/WavFileAudio.h"

#include "platform/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace morvane {

namespace {
// The unsigned char casts keep bytes above 127 from sign-extending. The caller must keep at + 4
// within b.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

class FileRecorder : public AudioRecorder {
public:
    FileRecorder(RunLoop& loop, std::filesystem::path source, std::filesystem::path target)
        : loop_(loop), source_(std::move(source)), target_(std::move(target)) {}
    // The source is read and parsed here, so a missing or non-PCM file fails before recording
    // starts; its bytes are kept for stop.
    bool prepareToRecord() override {
        auto bytes = readFile(source_);
        if (!bytes)
            return false;
        wave_ = WavFileAudio::readWave(*bytes);
        if (!wave_)
            return false;
        bytes_ = std::move(*bytes);
        return true;
    }
    void setMeteringEnabled(bool enabled) override { metering_ = enabled; }
    bool record() override {
        if (!wave_)
            return false;
        recording_ = true;
        start_ = loop_.clock().nowMs();
        return true;
    }
    // The file is written only on stop, and it is always the whole source, however long recording
    // lasted. errno from the failed write names the problem.
    bool stop(std::string& problem) override {
        if (!recording_)
            return true;
        recording_ = false;
        if (writeFileAtomic(target_, bytes_))
            return true;
        problem = target_.string() + ": " + std::strerror(errno);
        return false;
    }
    // Seconds since record by the run loop's clock; 0 when not recording.
    double currentTime() const override {
        return recording_ ? static_cast<double>(loop_.clock().nowMs() - start_) / 1000.0 : 0;
    }
    void updateMeters() override {}
    // -160 dB is the silence floor, returned while metering is off; every channel reports the same
    // level.
    double averagePowerForChannel(int) const override { return metering_ && wave_ ? wave_->averageDb : -160; }
    double peakPowerForChannel(int) const override { return metering_ && wave_ ? wave_->peakDb : -160; }

private:
    RunLoop& loop_;
    std::filesystem::path source_, target_;
    std::string bytes_;
    std::optional<WavFileAudio::Wave> wave_;
    bool metering_ = false;
    bool recording_ = false;
    int64_t start_ = 0;
};

} // namespace

WavFileAudio::WavFileAudio(RunLoop& loop, std::filesystem::path recording)
    : loop_(loop), recording_(std::move(recording)) {}

bool WavFileAudio::setCategory(Category category) {
    // Playback is always allowed; any other category needs a configured source file.
    return category == Category::Playback || !recording_.empty();
}

std::unique_ptr<AudioRecorder> WavFileAudio::recorder(const std::filesystem::path& file, const AudioSettings&) {
    if (recording_.empty())
        return nullptr;
    return std::make_unique<FileRecorder>(loop_, recording_, file);
}

std::unique_ptr<AudioPlayer> WavFileAudio::player(const std::filesystem::path& file) {
    auto bytes = readFile(file);
    auto wave = bytes ? readWave(*bytes) : std::nullopt;
    if (!wave)
        return nullptr;
    // The player receives only the duration; the samples are not kept.
    return std::make_unique<WavFilePlayer>(loop_, wave->seconds);
}

WavFilePlayer::~WavFilePlayer() {
    cancelTimer();
}

// Playing resumes from played_: a 3-second file paused at 1.5 s gets a 1500 ms timer.
bool WavFilePlayer::play() {
    if (playing_)
        return true;
    playing_ = true;
    startedAt_ = loop_.clock().nowMs();
    const auto left = static_cast<int64_t>((seconds_ - played_) * 1000);
    // When it fires, the timer ends playback, rewinds to 0 and reports success. It captures this,
    // which is why the destructor cancels it.
    timer_ = loop_.postDelayed(std::max<int64_t>(left, 0), [this] {
        timer_ = 0;
        playing_ = false;
        played_ = 0;
        if (finished)
            finished(true);
    });
    return true;
}

void WavFilePlayer::pause() {
    if (!playing_)
        return;
    // The position is taken before playing_ is cleared, because currentTime depends on that flag.
    played_ = currentTime();
    playing_ = false;
    cancelTimer();
}

void WavFilePlayer::stop() {
    // The qualified call runs this class's own pause, with no virtual dispatch.
    WavFilePlayer::pause();
    played_ = 0;
}

double WavFilePlayer::currentTime() const {
    return playing_ ? played_ + static_cast<double>(loop_.clock().nowMs() - startedAt_) / 1000.0 : played_;
}

void WavFilePlayer::cancelTimer() {
    if (timer_)
        loop_.cancel(timer_);
    timer_ = 0;
}

double WavFileAudio::decibels(double level) {
    // 20·log10 turns an amplitude ratio into decibels: 1 gives 0 dB and 0.5 about -6.02 dB. Zero,
    // negative values and anything lower give -160.
    return level <= 0 ? -160.0 : std::max(-160.0, 20 * std::log10(level));
}

std::string WavFileAudio::makeWave(const std::string& pcm, int rate, int channels) {
    const auto put32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto put16 = [](std::string& out, uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    // Each frame holds 2 bytes per channel, and data is cut to whole frames, so 1001 bytes of
    // stereo PCM keep 1000.
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    const uint32_t data = static_cast<uint32_t>(pcm.size() / frameBytes * frameBytes);
    std::string out = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of fmt chunk and 8 of data
    // header, 36 in all, plus the samples.
    put32(out, 36 + data);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // integer PCM
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    // Byte rate: 44100 Hz stereo gives 44100 × 4 = 176400 bytes a second.
    put32(out, static_cast<uint32_t>(rate) * frameBytes);
    put16(out, static_cast<uint16_t>(frameBytes));
    put16(out, 16);
    out += "data";
    put32(out, data);
    out.append(pcm, 0, data);
    return out;
}

std::optional<WavFileAudio::Wave> WavFileAudio::readWave(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        // A chunk that claims more bytes than remain rejects the file. Subtracting keeps body +
        // size from overflowing.
        if (size > b.size() - body)
            return std::nullopt;
        // Only the first 16 bytes of fmt are read: format tag, channels, rate at offset 4 and bits
        // at 14. Longer fmt chunks are accepted.
        if (id == "fmt " && size >= 16) {
            if (le16(b, body) != 1) // integer PCM only
                return std::nullopt;
            channels = le16(b, body + 2);
            rate = le32(b, body + 4);
            bits = le16(b, body + 14);
        } else if (id == "data") {
            // data must follow a 16-bit PCM fmt chunk; nothing after data is read.
            if (bits != 16 || channels <= 0 || rate == 0)
                return std::nullopt;
            Wave wave;
            const size_t samples = size / 2;
            // Length counts whole frames: 176400 bytes of 44.1 kHz stereo are 88200 samples, 44100
            // frames, 1.0 s.
            wave.seconds = static_cast<double>(samples / static_cast<size_t>(channels)) / rate;
            double sum = 0, peak = 0;
            for (size_t i = 0; i < samples; ++i) {
                // Samples are scaled to [-1, 1), so full scale measures near 0 dB.
                const double v = static_cast<int16_t>(le16(b, body + 2 * i)) / 32768.0;
                sum += v * v;
                peak = std::max(peak, std::fabs(v));
            }
            // The RMS covers every sample of every channel together.
            wave.averageDb = samples ? decibels(std::sqrt(sum / static_cast<double>(samples))) : -160;
            wave.peakDb = decibels(peak);
            return wave;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace morvane
