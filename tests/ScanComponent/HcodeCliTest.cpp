/*
 * Runs the command-line tool through runCli and checks its make and decode commands from outside.
 * Pictures the tool writes are read back with readGreyPng and decoded through the library. Its
 * JSON report is checked against the capacity rules, and refused requests are checked by their
 * exit codes. Each test works in its own directory from tempDir and removes it at the end.
 */
#include "HcodeFixture.h"
#include "support/RunCli.h"

#include "ScanComponent/hcode/GreyPng.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane;
using namespace morvane::test;

namespace {

// Names the directory after the run's random seed and the current test's name, so tests in one
// run, and runs with different seeds, don't share files; create_directories also succeeds when the
// directory already exists.
std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("hcode-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(HcodeCli, MakesAPictureTheDecoderReads) {
    const auto dir = tempDir();
    const std::string file = (dir / "code.png").string();
    auto r = runCli({"make", "hcode", "made on the command line", "--module", "6", "-o", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto picture = hcode::readGreyPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(decodeWithLibrary(*picture).text, "made on the command line");

    // An inner size of 21x15 lies in the 6-bit range that capacityFor gives for small codes, so
    // the report must say 6 symbol bits; the all-digit text is reported as mode 0.
    r = runCli({"--json", "make", "hcode", "0123456789", "--size", "21x15", "--module", "7", "-o", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["innerSize"], "21x15");
    EXPECT_EQ(json["mode"], 0);
    EXPECT_EQ(json["symbolBits"], 6);
    picture = hcode::readGreyPng(file);
    ASSERT_TRUE(picture);
    // A 21-module inner side is printed as 23 modules, plus 8 more, at 7 pixels each: (23 + 8) * 7
    // = 217 pixels wide and (17 + 8) * 7 = 175 pixels high.
    EXPECT_EQ(picture->width, (23 + 8) * 7);
    EXPECT_EQ(picture->height, (17 + 8) * 7);
    EXPECT_EQ(decodeWithLibrary(*picture).text, "0123456789");
    std::filesystem::remove_all(dir);
}

TEST(HcodeCli, RefusesSizesAndTextsThatDoNotFit) {
    const auto dir = tempDir();
    const std::string file = (dir / "code.png").string();
    struct Row {
        std::vector<std::string> args;
        int exitCode;
    };
    // Exit code 1 marks requests the size rules refuse: 12 is below the smallest side, 401 is
    // above the largest, and 40 characters overflow the 18 data codewords of a 13x13 code. Exit
    // code 2 marks arguments the tool cannot take at all: a size that is not a number pair, or no
    // -o file.
    for (const Row& r : {Row{{"make", "hcode", "x", "--size", "12x13", "-o", file}, 1},
                         Row{{"make", "hcode", "x", "--size", "401x13", "-o", file}, 1},
                         Row{{"make", "hcode", std::string(40, 'x'), "--size", "13x13", "-o", file}, 1},
                         Row{{"make", "hcode", "x", "--size", "big", "-o", file}, 2}, Row{{"make", "hcode", "x"}, 2}}) {
        auto result = runCli(r.args);
        EXPECT_EQ(result.exitCode, r.exitCode) << r.args[3] << result.err;
    }
    // None of the refused requests may leave a picture behind.
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(dir);
}

// Scan mode 1 of the decode command reads a 640 x 480 picture as a camera frame through
// the frame entry; --verbose shows the library's numbered messages.
TEST(HcodeCli, DecodeCommandReadsHcodesInCameraMode1) {
    // A build without a decode command lists none in --help, so the test is skipped rather than
    // failed.
    if (runCli({"--help"}).out.find("\n  decode ") == std::string::npos)
        GTEST_SKIP() << "no decode command in this build";
    const auto dir = tempDir();
    const std::string code = (dir / "frame.png").string(), empty = (dir / "empty.png").string();
    auto m = hcode::HcodeWriter::encode("scan mode one");
    ASSERT_TRUE(m);
    Placement p;
    p.moduleSize = 7;
    p.angle = 8;
    ASSERT_TRUE(hcode::writeGreyPng(printMatrix(*m, p), code));
    hcode::GreyImage blank;
    blank.width = 640;
    blank.height = 480;
    blank.pixels.assign(640 * 480, 210);
    ASSERT_TRUE(hcode::writeGreyPng(blank, empty));

    const std::string home = (dir / "home").string();
    auto r = runCli({"--home", home, "decode", "--camera-mode", "1", code});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("qrcode scanmodeone"), std::string::npos) << r.out;

    // A plain grey frame holds no code, so the command must exit with 1 and, with --verbose, print
    // the library's numbered message on the error stream.
    r = runCli({"--home", home, "--verbose", "decode", "--camera-mode", "1", empty});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("1: barcode not found in image!"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}
