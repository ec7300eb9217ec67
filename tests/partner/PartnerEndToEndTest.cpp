/*
 * Runs the partner recognition path end to end. Posters registered with the partner tool are
 * served by a PartnerServer, a service process maps identifiers to content, and the command-line
 * client decodes camera videos and still pictures against both. writeVideo turns a rendered camera
 * frame into a two-frame grey video the client can read. A second test starts the partner tool as
 * a child process with a small descriptor limit and measures its processor time while connections
 * hold every descriptor, then checks that it still answers.
 */
#include "PartnerServer.h"
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"
#include "support/TexturedPicture.h"

#include "platform/FileUtil.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// A .y4m video of two grey frames of what the camera sees.
void writeVideo(const fs::path& file, const CameraFrame& frame) {
    std::ofstream out(file, std::ios::binary);
    // The header fixes 640 by 480 with 4:2:0 chroma, so the frame passed in must have that size.
    out << "YUV4MPEG2 W640 H480 F10:1 Ip A1:1 C420jpeg\n";
    std::string grey(size_t(frame.width) * frame.height, '\0');
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.bgra.data() + size_t(y) * frame.bytesPerRow + size_t(x) * 4;
            // Luma comes from the BGRA bytes with weights 29, 150 and 77 out of 256 for blue,
            // green and red, rounded by adding 128. White gives (256·255 + 128) >> 8 = 255.
            grey[size_t(y) * frame.width + x] = char((29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8);
        }
    // Both chroma planes are at half size in each direction, 320 by 240, and set to the neutral
    // 128, so the video is grey.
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
    // Registers three posters as poster-<seed>. Seed 21 gets no content below, so it is recognised
    // by the partner server but yields nothing.
    for (uint32_t seed : {21u, 22u, 23u}) {
        const fs::path png = dir / ("poster" + std::to_string(seed) + ".png");
        ASSERT_TRUE(writeFileAtomic(png, imaging::encodePng(texturedPicture(seed))));
        const CliResult r = runProgram(
            MORVANE_PARTNER, {"--dir", pictures.string(), "register", "poster-" + std::to_string(seed), png.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Port 0 lets the system pick a free port, which bind returns; the empty third setting
    // requires no key.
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
    // Type 2 content is a web address and type 1 a barcode's digits, as the checks below show;
    // poster-21 has no entry.
    ASSERT_TRUE(writeFileAtomic(dir / "content.json",
                                json{{"poster-22", {{"type", 2}, {"content", "http://www.example.com/poster-22"}}},
                                     {"poster-23", {{"type", 1}, {"content", "6901234567892"}}}}
                                    .dump()));
    ServiceProcess service(dir, dir / "service.sqlite", {"--partner-content", (dir / "content.json").string()});
    ASSERT_TRUE(service.running()) << service.banner();
    // These variables point the client at this test's service and partner server.
    const std::map<std::string, std::string> env = {
        {"MORVANEQR_SERVICE", service.base()},
        {"MORVANEQR_PARTNER_SERVER", "127.0.0.1:" + std::to_string(partnerPort)}};
    const std::vector<std::string> base = {"--home", (dir / "home").string(), "--json"};
    // Each shot writes the picture as the camera would see it under the given showing and runs the
    // client in camera mode 2.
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
    // Whether shown smaller, turned, lighter or darker, poster-22 must still give its address as a
    // QR http result.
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
        // Seed 77 was never registered, and seed 21 is recognised but has no content; both end
        // with exit code 1 and the no-result message.
        SCOPED_TRACE(seed);
        const CliResult none = camera(texturedPicture(seed), {0.8, 0, 0});
        EXPECT_EQ(none.exitCode, 1) << none.out;
        EXPECT_NE(none.err.find("没有识别出结果,请重新尝试!"), std::string::npos) << none.err;
    }

    // The still-picture path sends the same query.
    const fs::path still = dir / "still.png";
    ASSERT_TRUE(writeFileAtomic(still, imaging::encodePng(texturedPicture(22))));
    std::vector<std::string> args = base;
    // decode prints a JSON array, so the first entry's text is checked.
    args.insert(args.end(), {"decode", "--camera-mode", "2", still.string()});
    const CliResult decoded = runCli(args, "", env);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(json::parse(decoded.out, nullptr, false)[0].value("text", ""), "http://www.example.com/poster-22")
        << decoded.out;
    partnerServer.stop();
    fs::remove_all(dir);
}

namespace {

// Seconds of processor time a process has used so far (user and system), or -1.
double cpuSeconds(pid_t pid) {
    // Returns -1 when the stat file cannot be read, for example once the process is gone.
    auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return -1;
    // The fields after the command name, which is in brackets and may hold blanks.
    std::istringstream rest(stat->substr(stat->rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // rfind takes the last ')' so a name holding ')' is skipped whole, and +2 skips the blank too.
    // The first token is therefore field 3; utime is field 14 and stime 15, both in clock ticks.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    // Ticks are divided by ticks per second: 250 ticks at 100 per second are 2.5 seconds.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Opens a TCP connection to the loopback port and returns the descriptor, or -1 after closing the
// socket when connect fails.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Out of descriptors (a low limit and more idle connections than it allows), the partner
// server waits for one to free instead of retrying the accept in a busy loop, and answers
// again once connections close.
TEST(PartnerEndToEnd, OutOfDescriptorsTheServerWaitsInsteadOfSpinning) {
    const fs::path pictures = makeTempDir("partner-fd-pictures");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // 32 descriptors is well below the 60 connections opened later.
        const rlimit few{32, 32};
        setrlimit(RLIMIT_NOFILE, &few);
        // Stdout and stderr go to the pipe, so the parent can read the banner with the port.
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd = 3; fd < 4096; ++fd) // only the server's own descriptors count
            close(fd);
        execl(MORVANE_PARTNER, MORVANE_PARTNER, "--dir", pictures.c_str(), "serve", "--port", "0",
              static_cast<char*>(nullptr));
        // Reached only if exec fails.
        _exit(127);
    }
    // The parent closes its write end so that read sees end of file if the child exits.
    close(out[1]);
    std::string banner;
    char c;
    pollfd p{out[0], POLLIN, 0};
    // Reads the first line byte by byte, stopping after 10 seconds of silence, 4096 bytes or end
    // of file.
    while (banner.size() < 4096 && poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        banner += c;
    close(out[0]);
    const auto colon = banner.rfind(':');
    // The port follows the last colon of the banner; with no colon it stays 0 and the test fails
    // at the end.
    const int port = colon == std::string::npos ? 0 : std::atoi(banner.c_str() + colon + 1);
    if (port > 0) {
        std::vector<int> idle;
        // 60 idle connections exceed the limit, so accepting more runs out of descriptors.
        for (int i = 0; i < 60; ++i)
            if (int fd = connectTo(port); fd >= 0)
                idle.push_back(fd);
        const double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(1)); // a busy loop would use all of it
        const double used = cpuSeconds(pid) - before;
        // Under 0.3 of the one second leaves room for normal work; a retrying accept loop would
        // come close to the whole second.
        EXPECT_LT(used, 0.3) << "seconds of processor time in one second with no descriptor left";
        for (int fd : idle)
            ::close(fd);
        // A request after the idle connections closed is answered (a malformed one: refused).
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        // Six bytes that do not form a valid request; the reply is the six-byte error frame
        // starting with 'E'.
        ASSERT_EQ(::write(fd, "\x01\x02\x03\x04\x05\x06", 6), 6);
        pollfd r{fd, POLLIN, 0};
        char reply[6];
        EXPECT_GT(poll(&r, 1, 10000), 0);
        EXPECT_EQ(::read(fd, reply, sizeof reply), 6);
        EXPECT_EQ(reply[0], 'E');
        ::close(fd);
    }
    // The child is stopped and reaped before the port assertion, so a failed start does not leave
    // it running.
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    fs::remove_all(pictures);
    ASSERT_GT(port, 0) << banner;
}
