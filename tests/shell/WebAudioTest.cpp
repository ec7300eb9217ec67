#include "shell/WebAudio.h"
#include "platform/FileUtil.h"
#include "platform/linux/WavFileAudio.h"
#include "support/TestHome.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// `frames` frames of one 16-bit value in every channel.
std::string pcm(size_t frames, int channels, int16_t value) {
    std::string out;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>((value >> 8) & 0xff);
    }
    return out;
}

class WebAudioTest : public ::testing::Test {
protected:
    ~WebAudioTest() override { std::filesystem::remove_all(dir); }
    // The "audio" events the page was sent, their actions in order.
    std::vector<std::string> told() {
        std::vector<std::string> out;
        for (const auto& e : channel.waitAfter(seen, 0)) {
            seen = e.id;
            auto j = nlohmann::json::parse(e.data);
            if (j["t"] == "audio")
                out.push_back(j["action"]);
        }
        return out;
    }
    AudioSettings stereo() const { return AudioSettings{}; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
    ShellChannel channel;
    WebAudio audio{loop, channel};
    std::filesystem::path dir = makeTempDir("morvane-webaudio");
    std::filesystem::path file = dir / "recordedFile.wav";
    uint64_t seen = 0;
};

} // namespace

TEST_F(WebAudioTest, RecordingNeedsThePagesMicrophone) {
    EXPECT_TRUE(audio.setCategory(Audio::Category::Playback));
    EXPECT_FALSE(audio.setCategory(Audio::Category::PlayAndRecord));
    EXPECT_FALSE(audio.recorder(file, stereo()));
    audio.setMicrophone(true);
    EXPECT_TRUE(audio.setCategory(Audio::Category::PlayAndRecord));
    EXPECT_TRUE(audio.recorder(file, stereo()));
}

TEST_F(WebAudioTest, OnlySixteenBitLinearPcmIsRecorded) {
    audio.setMicrophone(true);
    struct Case {
        const char* what;
        AudioSettings settings;
    };
    AudioSettings floats, wide, three, slow, big, other;
    floats.floatSamples = true;
    wide.bitDepth = 24;
    three.channels = 3;
    slow.sampleRate = 4000;
    big.bigEndian = true;
    other.format = 1;
    for (const Case& c : {Case{"float", floats}, Case{"24-bit", wide}, Case{"three channels", three},
                          Case{"4 kHz", slow}, Case{"big-endian", big}, Case{"not PCM", other}})
        EXPECT_FALSE(audio.recorder(file, c.settings)) << c.what;
}

TEST_F(WebAudioTest, TheSamplesHeardWhileRecordingBecomeTheFile) {
    audio.setMicrophone(true);
    auto recorder = audio.recorder(file, stereo());
    ASSERT_TRUE(recorder && recorder->prepareToRecord());
    EXPECT_FALSE(audio.samples(pcm(100, 2, 1000))) << "nothing records yet";

    ASSERT_TRUE(recorder->record());
    auto events = channel.waitAfter(0, 0);
    ASSERT_FALSE(events.empty());
    const auto start = nlohmann::json::parse(events.back().data);
    EXPECT_EQ(start["action"], "record");
    EXPECT_EQ(start["rate"], 44100);
    EXPECT_EQ(start["channels"], 2);

    EXPECT_TRUE(audio.samples(pcm(44100, 2, 1000)));
    // A last partial frame (three bytes of a four-byte frame) is left out.
    EXPECT_TRUE(audio.samples(pcm(22050, 2, -1000) + "abc"));
    clock->advance(1500);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 1.5);
    std::string problem;
    EXPECT_TRUE(recorder->stop(problem)) << problem;
    EXPECT_FALSE(audio.samples(pcm(100, 2, 1000))) << "samples after the stop are dropped";

    auto bytes = readFile(file);
    ASSERT_TRUE(bytes);
    auto wave = WavFileAudio::readWave(*bytes);
    ASSERT_TRUE(wave);
    EXPECT_DOUBLE_EQ(wave->seconds, 1.5);
    EXPECT_EQ(bytes->size(), 44u + 66150u * 4);
    EXPECT_EQ(bytes->substr(22, 2), std::string("\x02\x00", 2)) << "two channels";
    EXPECT_EQ(bytes->substr(24, 4), std::string("\x44\xac\x00\x00", 4)) << "44100 Hz";
    EXPECT_EQ(told(), (std::vector<std::string>{"record", "recordEnd"}));
}

TEST_F(WebAudioTest, MetersReadWhatCameSinceTheLastReadingAndKeepItWhenNothingCame) {
    audio.setMicrophone(true);
    auto recorder = audio.recorder(file, stereo());
    recorder->setMeteringEnabled(true);
    recorder->record();
    recorder->updateMeters();
    EXPECT_EQ(recorder->averagePowerForChannel(0), -160) << "silence before any sample";

    audio.samples(pcm(100, 2, 16384)); // half of full scale: -6 dB
    recorder->updateMeters();
    EXPECT_NEAR(recorder->averagePowerForChannel(0), -6.02, 0.01);
    EXPECT_NEAR(recorder->peakPowerForChannel(1), -6.02, 0.01);
    recorder->updateMeters();
    EXPECT_NEAR(recorder->averagePowerForChannel(0), -6.02, 0.01) << "kept until new samples come";

    audio.samples(pcm(100, 2, 0));
    recorder->updateMeters();
    EXPECT_EQ(recorder->averagePowerForChannel(0), -160);
}

TEST_F(WebAudioTest, ARecordingStopsGrowingAtItsLimit) {
    audio.setMicrophone(true);
    AudioSettings mono;
    mono.channels = 1;
    mono.sampleRate = 8000;
    auto recorder = audio.recorder(file, mono);
    recorder->record();
    const std::string second = pcm(8000, 1, 100);
    for (int i = 0; i < static_cast<int>(WebAudio::kMaxSeconds) + 5; ++i)
        audio.samples(second);
    std::string problem;
    EXPECT_TRUE(recorder->stop(problem)) << problem;
    auto wave = WavFileAudio::readWave(readFile(file).value_or(""));
    ASSERT_TRUE(wave);
    EXPECT_DOUBLE_EQ(wave->seconds, WebAudio::kMaxSeconds);
}

TEST_F(WebAudioTest, ARecordingThatHeardNothingOrCannotBeWrittenIsNotKept) {
    audio.setMicrophone(true);
    auto recorder = audio.recorder(file, stereo());
    recorder->record();
    std::string problem;
    EXPECT_FALSE(recorder->stop(problem));
    EXPECT_EQ(problem, "没有收到麦克风的声音");
    EXPECT_FALSE(std::filesystem::exists(file));

    // The file's place is a folder: the write fails and says why.
    std::filesystem::create_directories(file);
    recorder->record();
    audio.samples(pcm(100, 2, 1000));
    problem.clear();
    EXPECT_FALSE(recorder->stop(problem));
    EXPECT_EQ(problem.rfind(file.string() + ": ", 0), 0u) << problem;
    EXPECT_GT(problem.size(), file.string().size() + 2) << "a reason follows the path";
}

TEST_F(WebAudioTest, ARecorderDroppedWhileRecordingWritesNothingAndStopsThePage) {
    audio.setMicrophone(true);
    auto recorder = audio.recorder(file, stereo());
    recorder->record();
    audio.samples(pcm(100, 2, 1000));
    recorder.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(audio.samples(pcm(100, 2, 1000)));
    EXPECT_EQ(told(), (std::vector<std::string>{"record", "recordEnd"}));
}

TEST_F(WebAudioTest, APlayerPlaysTheFileInThePageAndEndsOnTheClock) {
    EXPECT_FALSE(audio.player(file)) << "no file";
    writeFileAtomic(file, "not a wave");
    EXPECT_FALSE(audio.player(file));
    EXPECT_FALSE(audio.playing());

    const std::string wave = WavFileAudio::makeWave(pcm(88200, 2, 500), 44100, 2); // 2 s
    ASSERT_TRUE(writeFileAtomic(file, wave));
    auto player = audio.player(file);
    ASSERT_TRUE(player);
    EXPECT_EQ(audio.playing(), wave);
    bool ended = false;
    player->finished = [&ended](bool ok) { ended = ok; };
    ASSERT_TRUE(player->play());
    clock->advance(500);
    player->pause();
    clock->advance(5000);
    EXPECT_FALSE(ended) << "paused";
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    player->play();
    loop.advance(1499);
    EXPECT_FALSE(ended);
    loop.advance(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(told(), (std::vector<std::string>{"play", "pause", "play"}));

    // A new player is a new file for the page to fetch.
    auto next = audio.player(file);
    next->play();
    next->stop();
    auto events = channel.waitAfter(0, 0);
    const auto first = nlohmann::json::parse(events.front().data), last = nlohmann::json::parse(events.back().data);
    EXPECT_EQ(last["action"], "stop");
    EXPECT_NE(first["serial"], last["serial"]);
}
