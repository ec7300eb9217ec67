#include "PartnerServer.h"
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"
#include "support/TexturedPicture.h"

#include "platform/FileUtil.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// A .y4m video of two grey frames of what the camera sees.
void writeVideo(const fs::path& file, const CameraFrame& frame) {
    std::ofstream out(file, std::ios::binary);
    out << "YUV4MPEG2 W640 H480 F10:1 Ip A1:1 C420jpeg\n";
    std::string grey(size_t(frame.width) * frame.height, '\0');
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.bgra.data() + size_t(y) * frame.bytesPerRow + size_t(x) * 4;
            grey[size_t(y) * frame.width + x] = char((29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8);
        }
    const std::string chroma(2 * 320 * 240, char(128));
    for (int i = 0; i < 2; ++i)
        out << "FRAME\n" << grey << chroma;
}

} // namespace

// A registered poster photographed in image-recognition mode reaches the partner server,
// the service's content for its identifier, and that content's result page.
TEST(PartnerEndToEnd, ARegisteredPictureOpensItsContentAndAnUnknownOneIsNotRecognised) {
    const fs::path dir = makeTempDir("morvane-partner-e2e");
    const fs::path pictures = dir / "pictures";
    for (uint32_t seed : {21u, 22u, 23u}) {
        const fs::path png = dir / ("poster" + std::to_string(seed) + ".png");
        ASSERT_TRUE(writeFileAtomic(png, imaging::encodePng(texturedPicture(seed))));
        const CliResult r = runProgram(
            MORVANE_PARTNER, {"--dir", pictures.string(), "register", "poster-" + std::to_string(seed), png.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    partner::PartnerServer partnerServer(partner::PictureIndex::load(pictures), {"127.0.0.1", 0, ""});
    std::string why;
    const int partnerPort = partnerServer.bind(why);
    ASSERT_GT(partnerPort, 0) << why;
    partnerServer.start();

    json ruleset = {{"version", 1},
                    {"regularContentList", json::array()},
                    {"insteadRegularList", json::array()},
                    {"baseResList", json::array()}};
    ASSERT_TRUE(writeFileAtomic(dir / "ruleset.json", ruleset.dump()));
    ASSERT_TRUE(writeFileAtomic(dir / "content.json",
                                json{{"poster-22", {{"type", 2}, {"content", "http://www.example.com/poster-22"}}},
                                     {"poster-23", {{"type", 1}, {"content", "6901234567892"}}}}
                                    .dump()));
    ServiceProcess service(dir, dir / "service.sqlite", {"--partner-content", (dir / "content.json").string()});
    ASSERT_TRUE(service.running()) << service.banner();
    const std::map<std::string, std::string> env = {
        {"MORVANEQR_SERVICE", service.base()},
        {"MORVANEQR_PARTNER_SERVER", "127.0.0.1:" + std::to_string(partnerPort)}};
    const std::vector<std::string> base = {"--home", (dir / "home").string(), "--json"};
    auto camera = [&](const Image& picture, const Showing& showing) {
        const fs::path video = dir / "shot.y4m";
        writeVideo(video, frameShowingUpright(picture, showing));
        std::vector<std::string> args = base;
        args.insert(args.end(), {"camera", "--mode", "2", "--video", video.string()});
        return runCli(args, "", env);
    };

    struct Case {
        const char* name;
        Showing showing;
    } cases[] = {
        {"smaller", {0.5, 0, 0}}, {"turned", {0.8, 4, 0}}, {"lighter", {0.8, 0, 0.25}}, {"darker", {0.8, -3, -0.3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = camera(texturedPicture(22), c.showing);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        EXPECT_EQ(j.value("text", ""), "http://www.example.com/poster-22") << r.out;
        EXPECT_EQ(j.value("codeType", ""), "qrcode");
        EXPECT_EQ(j.value("kind", ""), "http");
    }
    // Content of type 1 is a barcode's digits.
    const CliResult digits = camera(texturedPicture(23), {0.8, 0, 0});
    ASSERT_EQ(digits.exitCode, 0) << digits.err;
    EXPECT_EQ(json::parse(digits.out, nullptr, false).value("codeType", ""), "onedcode") << digits.out;

    // An unregistered poster, and a registered one the service has no content for.
    for (uint32_t seed : {77u, 21u}) {
        SCOPED_TRACE(seed);
        const CliResult none = camera(texturedPicture(seed), {0.8, 0, 0});
        EXPECT_EQ(none.exitCode, 1) << none.out;
        EXPECT_NE(none.err.find("没有识别出结果,请重新尝试!"), std::string::npos) << none.err;
    }

    // The still-picture path sends the same query.
    const fs::path still = dir / "still.png";
    ASSERT_TRUE(writeFileAtomic(still, imaging::encodePng(texturedPicture(22))));
    std::vector<std::string> args = base;
    args.insert(args.end(), {"decode", "--camera-mode", "2", still.string()});
    const CliResult decoded = runCli(args, "", env);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(json::parse(decoded.out, nullptr, false)[0].value("text", ""), "http://www.example.com/poster-22")
        << decoded.out;
    partnerServer.stop();
    fs::remove_all(dir);
}
