/*
 * Runs the upload service as a separate process and drives it end to end: through the command-line
 * bridge, which sends a page's photo to the service and passes the service's answer to the page's
 * callback, and by posting multipart forms straight to the service's upload action. The fixture's
 * members start in declaration order. dir is filled with a rule set and two PNG pictures first,
 * and the service is then launched on that directory with an uploads folder and a 6000-byte limit.
 * stored() counts what reached the uploads folder after each step, and the destructor deletes the
 * whole directory.
 */
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "platform/Imaging.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <random>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
class UploadEndToEnd : public ::testing::Test {
protected:
    // The service's rule set and the pictures sent, written before the service starts.
    static fs::path prepared(fs::path dir) {
        json ruleset = {{"version", 1},
                        {"regularContentList", json::array()},
                        {"insteadRegularList", json::array()},
                        {"baseResList", json::array()}};
        writeFileAtomic(dir / "ruleset.json", ruleset.dump());
        // A small picture, and one of noise that no compression brings under the limit.
        writeFileAtomic(dir / "small.png", imaging::encodePng(Image::make(32, 32, PixelFormat::BGRA32, 90)));
        Image noise = Image::make(64, 64, PixelFormat::BGRA32);
        // The fixed seed 7 gives the same noise picture on every run, so the refusal case never
        // depends on chance.
        std::mt19937 random(7);
        // Every byte of the BGRA buffer gets a random value, alpha included. That is 64×64×4 =
        // 16384 raw bytes with no pattern for PNG to compress, well above the 6000-byte limit.
        for (auto& p : noise.pixels)
            p = static_cast<uint8_t>(random());
        writeFileAtomic(dir / "noise.png", imaging::encodePng(noise));
        return dir;
    }
    ~UploadEndToEnd() override { fs::remove_all(dir); }

    // Runs the CLI bridge with a page address whose callback is named got. MORVANEQR_UPLOAD_SERVER
    // points at the service's /upload, and the picture is passed as --photo with a fixed --answer.
    // The result is the CLI's JSON event list.
    json bridge(const std::string& picture) {
        const std::map<std::string, std::string> env = {{"MORVANEQR_UPLOAD_SERVER", service.base() + "/upload"}};
        auto r = runCli({"--home", (dir / "home").string(), "--json", "bridge", "http://client[photo]jscallback[got]",
                         "--photo", (dir / picture).string(), "--answer", "拍照"},
                        "", env);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // Parsing with exceptions off yields a discarded value on bad output. The caller then gets
        // an empty array and its assertions fail instead of the test throwing.
        auto j = json::parse(r.out, nullptr, false);
        return j.is_discarded() ? json::array() : j;
    }
    // Collects, in order, the script text of each event whose event field is "script". A missing
    // field reads as an empty string.
    static std::vector<std::string> scripts(const json& events) {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.value("event", "") == "script")
                out.push_back(e.value("script", ""));
        return out;
    }
    // Sends one multipart form with fixed pId and uId and the given tId. The file part uploadfile
    // carries the given name and bytes and is always labelled image/png, so the service can only
    // tell files apart by their content. An empty Result means the connection failed.
    httplib::Result post(const std::string& tId, const std::string& name, const std::string& bytes) {
        httplib::Client client("127.0.0.1", service.port());
        httplib::MultipartFormDataItems form = {{"pId", "10", "", ""},
                                                {"tId", tId, "", ""},
                                                {"uId", "device-1", "", ""},
                                                {"uploadfile", bytes, name, "image/png"}};
        return client.Post("/upload/res/uploadApi.action", form);
    }
    // directory_iterator throws if the uploads folder does not exist, so this also checks that the
    // service created it.
    size_t stored() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir / "uploads"))
            ++n;
        return n;
    }

    fs::path dir = prepared(makeTempDir("morvane-upload"));
    ServiceProcess service{
        dir, dir / "service.sqlite", {"--uploads", (dir / "uploads").string(), "--upload-limit", "6000"}};
};
} // namespace

TEST_F(UploadEndToEnd, APagesPhotoReachesTheServiceAndItsAnswerTheCallback) {
    ASSERT_TRUE(service.running()) << service.banner();
    const json events = bridge("small.png");
    const auto calls = scripts(events);
    ASSERT_EQ(calls.size(), 1u) << events.dump();
    ASSERT_EQ(calls[0].rfind("got('", 0), 0u) << calls[0];
    // Strips the five characters of "got('" and three closing characters. For example,
    // "got('{}');" has size 10, so substr(5, 2) yields "{}".
    const json answer = json::parse(calls[0].substr(5, calls[0].size() - 8), nullptr, false);
    EXPECT_EQ(answer.value("result", false), true) << calls[0];
    EXPECT_EQ(stored(), 1u);

    // Too large for the service: the user is told, the page hears nothing.
    const json refused = bridge("noise.png");
    EXPECT_TRUE(scripts(refused).empty());
    EXPECT_NE(refused.dump().find("图片上传失败,请重新上传!"), std::string::npos) << refused.dump();
    // The refused noise picture leaves the count at the one stored picture.
    EXPECT_EQ(stored(), 1u);
}

TEST_F(UploadEndToEnd, OnlyPicturesAndRecordingsByTheirBytesUnderAMadeName) {
    ASSERT_TRUE(service.running()) << service.banner();
    const std::string png = *readFile(dir / "small.png");
    // The explicit length 16 is needed because the literal holds NUL bytes, which would otherwise
    // end the string early. Adding 28 zero bytes makes 44 bytes in all, and the RIFF size field
    // 0x24 = 36 is that total minus 8.
    const std::string wav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0');
    struct Case {
        std::string tId, name, bytes;
        int status;
    };
    // tId 1 expects a picture and 2 a recording, judged by the bytes and not by the name. tId 3 is
    // refused, and a PNG padded past 6000 bytes gets 413. The name that climbs out of the folder
    // is still accepted.
    const std::vector<Case> cases = {
        {"1", "../../evil.png", png, 200},
        {"2", "voice.wav", wav, 200},
        {"1", "page.png", "<html><script>x</script></html>", 400},
        {"1", "voice.png", wav, 400},
        {"2", "pic.wav", png, 400},
        {"3", "pic.png", png, 400},
        {"1", "big.png", png + std::string(7000, 'x'), 413},
    };
    size_t kept = 0;
    for (const auto& c : cases) {
        auto res = post(c.tId, c.name, c.bytes);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name << " " << res->body;
        const json body = json::parse(res->body, nullptr, false);
        EXPECT_EQ(body.value("result", false), c.status == 200) << res->body;
        // The comparison adds 1 for each accepted case and 0 otherwise.
        kept += c.status == 200;
    }
    EXPECT_EQ(stored(), kept);
    EXPECT_FALSE(fs::exists(dir / "evil.png"));
    // No stored file keeps "evil" in its name, so the accepted upload was saved under a name the
    // service made.
    for (const auto& f : fs::directory_iterator(dir / "uploads"))
        EXPECT_EQ(f.path().filename().string().find("evil"), std::string::npos);
}
