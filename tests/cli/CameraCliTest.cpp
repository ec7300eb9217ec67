#include "platform/Imaging.h"
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

namespace {

// A .y4m video of 640×480 grey frames: `blank` white frames, then the picture centred on
// white for `withCode` frames.
void writeVideo(const fs::path& file, const Image& grey, int blank, int withCode) {
    std::ofstream out(file, std::ios::binary);
    out << "YUV4MPEG2 W640 H480 F10:1 Ip A1:1 C420jpeg\n";
    const std::string chroma(2 * 320 * 240, char(128));
    std::string white(640 * 480, char(255));
    std::string coded = white;
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
            coded[size_t(240 - grey.height / 2 + y) * 640 + size_t(320 - grey.width / 2 + x)] = char(grey.row(y)[x]);
    for (int i = 0; i < blank + withCode; ++i)
        out << "FRAME\n" << (i < blank ? white : coded) << chroma;
}

} // namespace

TEST(CameraCli, ReadsTheFirstCodeOfARecordedVideoAndOpensItsResultPage) {
    const fs::path dir = makeTempDir("morvane-camera");
    const fs::path png = dir / "code.png";
    ASSERT_EQ(runProgram("/usr/bin/qrencode", {"-o", png.string(), "-s", "5", "http://www.example.com/video"}).exitCode,
              0);
    ImageLoad load = imaging::readFile(png);
    ASSERT_TRUE(load) << load.error;
    const fs::path video = dir / "scan.y4m";
    writeVideo(video, imaging::grey(*load.image), 3, 2);

    const CliResult r = runCli({"--home", (dir / "home").string(), "--json", "camera", "--video", video.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["text"], "http://www.example.com/video");
    EXPECT_EQ(j["codeType"], "qrcode");
    // Three blank frames, then the code: the camera reads every fourth frame inverted (for
    // light-on-dark codes), so the code is read on its first frame or the one after.
    EXPECT_GE(j["frames"].get<int>(), 4);
    EXPECT_LE(j["frames"].get<int>(), 5);
    EXPECT_EQ(j["kind"], "http");
    EXPECT_GT(j["historyId"].get<int>(), 0);

    // A video without a code, and a file that is no video, are errors with their reason.
    writeVideo(video, imaging::grey(*load.image), 2, 0);
    const CliResult none = runCli({"--home", (dir / "home").string(), "camera", "--video", video.string()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no code in 2 frames"), std::string::npos) << none.err;
    const CliResult notVideo = runCli({"--home", (dir / "home").string(), "camera", "--video", png.string()});
    EXPECT_EQ(notVideo.exitCode, 1);
    EXPECT_NE(notVideo.err.find("is not a YUV4MPEG2 video"), std::string::npos) << notVideo.err;
    fs::remove_all(dir);
}

// A device that is missing or is no camera ends at once with its reason and exit 1; the
// file it names is never written to.
TEST(CameraCli, AMissingOrWrongDeviceIsAClearError) {
    const fs::path dir = makeTempDir("morvane-camera-device");
    const fs::path plain = dir / "notes.txt";
    std::ofstream(plain) << "keep me";
    const struct {
        std::string device;
        std::string reason;
    } cases[] = {
        {(dir / "video9").string(), "no camera at " + (dir / "video9").string()},
        {"/dev/null", "/dev/null is not a video device"},
        {plain.string(), plain.string() + " is not a video device"},
        {dir.string(), dir.string() + " is not a video device"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli({"--home", (dir / "home").string(), "camera", "--device", c.device});
        EXPECT_EQ(r.exitCode, 1) << c.device;
        EXPECT_NE(r.err.find("the camera cannot start: " + c.reason), std::string::npos) << r.err;
    }
    std::ifstream in(plain);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(
        runCli({"--home", (dir / "home").string(), "camera", "--device", "/dev/null", "--video", "x.y4m"}).exitCode, 2);
    fs::remove_all(dir);
}
