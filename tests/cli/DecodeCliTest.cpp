#include "ScanComponent/CodeFixtures.h"
#include "platform/FileUtil.h"
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace morvane::test {
namespace {

class DecodeCli : public ::testing::Test {
protected:
    std::filesystem::path dir = makeTempDir("morvane-decode");
    ~DecodeCli() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        auto path = dir / name;
        writeFileAtomic(path, bytes);
        return path.string();
    }
    std::string png(const std::string& name, const Image& p) { return write(name, imaging::encodePng(p)); }
    CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", (dir / "home").string()});
        return runCli(args);
    }
};

TEST_F(DecodeCli, EachFileGivesItsCodeOrOneErrorLine) {
    const std::string qr = png("qr.png", qrPicture("hello from a file"));
    const std::string ean = write("ean.jpg", imaging::encodeJpeg(barcodePicture("ean13", "6901234567892"), 95));
    const std::string blank = png("blank.png", whitePicture(100, 100));
    const std::string good = imaging::encodePng(qrPicture("x"));
    const std::string broken[] = {write("empty.png", ""), write("notes.png", "not a picture at all"),
                                  write("cut.png", good.substr(0, good.size() / 2)), (dir / "missing.png").string()};

    auto r = run({"decode", qr, ean, blank, broken[0], broken[1], broken[2], broken[3]});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(qr + ": qrcode hello from a file\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(ean + ": onedcode 6901234567892\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(blank + ": no code found\n"), std::string::npos) << r.out;
    // One line on standard error for each bad file, naming it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
    for (const auto& b : broken)
        EXPECT_NE(r.err.find("morvaneqr: " + b + ": "), std::string::npos) << r.err;

    auto j = run({"--json", "decode", qr, blank, broken[1]});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    auto all = nlohmann::json::parse(j.out);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["codeType"], "qrcode");
    EXPECT_EQ(all[0]["text"], "hello from a file");
    EXPECT_TRUE(all[1]["text"].is_null());
    EXPECT_EQ(all[2]["file"], broken[1]);
    EXPECT_TRUE(all[2].contains("error"));

    EXPECT_EQ(run({"decode", blank, broken[0]}).exitCode, 1);
}

// The picture is shown whole to the camera: every part of it, whatever its size and shape,
// lies inside the crop that the scan engine reads.
TEST_F(DecodeCli, CameraModesSeeTheWholePicture) {
    Image qrFrame = whitePicture(640, 480);
    paste(qrFrame, qrPicture("camera frame"), 330, 220);
    Image eanFrame = whitePicture(640, 480);
    // Shown whole to the camera, a 640 × 480 picture shrinks by a third: 5-pixel bars.
    paste(eanFrame, barcodePicture("ean13", "4006381333931", 600, 140), 30, 230);
    Image small = whitePicture(320, 240);
    paste(small, qrPicture("half size", 3), 170, 110);
    // Codes near the corners of a 640 × 480 picture, outside the part a camera frame's crop keeps.
    Image corner = whitePicture(640, 480);
    paste(corner, qrPicture("top left corner"), 4, 4);
    Image eanCorner = whitePicture(640, 480);
    paste(eanCorner, barcodePicture("ean13", "4006381333931", 600, 130), 0, 350);
    // Just the code, and a tall narrow picture.
    const Image bare = qrPicture("bare code", 2);
    Image tall = whitePicture(300, 700);
    paste(tall, qrPicture("tall picture", 8), 10, 420);
    const std::string qr = png("qr.png", qrFrame), ean = png("ean.png", eanFrame), half = png("half.png", small),
                      tl = png("corner.png", corner), eanTl = png("ean-corner.png", eanCorner),
                      code = png("bare.png", bare), narrow = png("tall.png", tall);

    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string out;
    } cases[] = {
        {{"decode", "--camera-mode", "4", qr}, 0, qr + ": qrcode camera frame\n"},
        {{"decode", "--camera-mode", "4", half}, 0, half + ": qrcode half size\n"},
        {{"decode", "--camera-mode", "4", tl}, 0, tl + ": qrcode top left corner\n"},
        {{"decode", "--camera-mode", "4", code}, 0, code + ": qrcode bare code\n"},
        {{"decode", "--camera-mode", "4", narrow}, 0, narrow + ": qrcode tall picture\n"},
        {{"decode", "--camera-mode", "3", eanTl}, 0, eanTl + ": onedcode 4006381333931\n"},
        {{"decode", "--camera-mode", "3", ean}, 0, ean + ": onedcode 4006381333931\n"},
        {{"decode", "--camera-mode", "3", qr}, 1, qr + ": no code found\n"},
        {{"decode", "--camera-mode", "4", ean}, 1, ean + ": no code found\n"},
        {{"decode", "--camera-mode", "1", qr}, 1, qr + ": no code found\n"},
        {{"decode", "--camera-mode", "0", qr}, 2, ""},
        {{"decode"}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// A UPC-E made by another encoder (zint) is read on the still-picture path and in barcode
// mode in its EAN-13 form, as an EAN-13 made the same way is.
TEST_F(DecodeCli, ZintUpcEIsReadInItsEan13FormAsItsEan13Is) {
    const std::string upce = (dir / "upce.png").string(), ean = (dir / "ean.png").string();
    auto zint = [&](const std::string& type, const std::string& data, const std::string& out) {
        return runProgram("/usr/bin/zint", {"-b", type, "-d", data, "-o", out, "--scale=1.5", "--whitesp=12",
                                            "--vwhitesp=8", "--notext"});
    };
    ASSERT_EQ(zint("37", "123456", upce).exitCode, 0); // UPC-E 01234565
    ASSERT_EQ(zint("13", "690123456789", ean).exitCode, 0);
    // What a scanner with only EAN-13 on makes of the UPC-E.
    auto peer = runProgram("/usr/bin/zbarimg", {"-q", "-Sdisable", "-Sean13.enable", upce});
    EXPECT_EQ(peer.out, "EAN-13:0012345000065\n");

    auto r = run({"decode", upce, ean});
    EXPECT_EQ(r.out, upce + ": onedcode 0012345000065\n" + ean + ": onedcode 6901234567892\n") << r.err;

    // The same pictures inside the part of a camera frame that the camera screen crops.
    auto frame = [&](const std::string& file, const std::string& name) {
        ImageLoad load = imaging::readFile(file);
        Image whole = whitePicture(640, 480);
        if (load)
            paste(whole, *load.image, 200, 190);
        return png(name, whole);
    };
    const std::string upceFrame = frame(upce, "upce-frame.png"), eanFrame = frame(ean, "ean-frame.png");
    r = run({"decode", "--camera-mode", "3", upceFrame, eanFrame});
    EXPECT_EQ(r.out, upceFrame + ": onedcode 0012345000065\n" + eanFrame + ": onedcode 6901234567892\n") << r.err;
}

} // namespace
} // namespace morvane::test
