// Photos that a peer reader reads and the still-picture decode missed, by cause, each
// made here with qrencode and ImageMagick.
#include "ScanComponent/DecodeImage.h"
#include "platform/FileUtil.h"
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvane::test {
namespace {

// Faint print (a fifth of the paper's brightness) on grainy paper: ZXing's local-average
// threshold follows the grain, one threshold for the whole picture separates the ink.
TEST(DecodeCausesTest, FaintPrintOnGrainyPaperIsRead) {
    const std::string convert = "/usr/bin/convert", qrencode = "/usr/bin/qrencode";
    if (!std::filesystem::exists(convert) || !std::filesystem::exists(qrencode))
        GTEST_SKIP() << "ImageMagick or qrencode is not installed";
    const auto dir = makeTempDir("morvane-causes");
    const std::string code = (dir / "code.png").string(), paper = (dir / "paper.png").string(),
                      photo = (dir / "faint.png").string();
    const std::string text = "http://www.webtech.co.jp/k/";
    ASSERT_EQ(runProgram(qrencode, {"-s", "5", "-m", "4", "-o", code, text}).exitCode, 0);
    ASSERT_EQ(runProgram(convert, {"-size", "400x400", "xc:gray75", "-seed", "3", "-attenuate", "1", "+noise",
                                   "Gaussian", "-blur", "0x1.5", paper})
                  .exitCode,
              0);
    ASSERT_EQ(
        runProgram(convert, {paper, "(", code, "-resize", "300x300", "-negate", "-evaluate", "multiply", "0.2", ")",
                             "-gravity", "center", "-compose", "minus_src", "-composite", "-colorspace", "Gray", photo})
            .exitCode,
        0);
    ImageLoad load = imaging::readFile(photo);
    ASSERT_TRUE(load) << load.error;
    auto decode = DecodeImage::decodeWithImage(*load.image);
    decode->decodeNow();
    EXPECT_EQ(decode->result, text);
    EXPECT_EQ(decode->codeType, "qrcode");
    std::filesystem::remove_all(dir);
}

// Dark modules thinned and rounded (over-exposed print, or modules drawn as dots) no
// longer touch their neighbours; grown back by a pixel they are read.
TEST(DecodeCausesTest, ThinnedModulesAreRead) {
    const std::string convert = "/usr/bin/convert", qrencode = "/usr/bin/qrencode";
    if (!std::filesystem::exists(convert) || !std::filesystem::exists(qrencode))
        GTEST_SKIP() << "ImageMagick or qrencode is not installed";
    const auto dir = makeTempDir("morvane-thin");
    const std::string code = (dir / "code.png").string(), thin = (dir / "thin.png").string();
    const std::string text = "https://www.example.com/thin-modules";
    ASSERT_EQ(runProgram(qrencode, {"-s", "6", "-m", "2", "-o", code, text}).exitCode, 0);
    ASSERT_EQ(runProgram(convert, {code, "-morphology", "Dilate", "Disk:1.5", thin}).exitCode, 0);
    ImageLoad load = imaging::readFile(thin);
    ASSERT_TRUE(load) << load.error;
    auto decode = DecodeImage::decodeWithImage(*load.image);
    decode->decodeNow();
    EXPECT_EQ(decode->result, text);
    std::filesystem::remove_all(dir);
}

// The shared photo corpus, where this machine has it: photos that only a peer read before,
// each for its cause (modules drawn as dots; a version-40 code with thin modules and no
// quiet zone; a stylised code whose small modules the block threshold misses until the
// picture gets a margin).
TEST(DecodeCausesTest, CorpusPhotosAPeerReadAreRead) {
    const std::filesystem::path corpus = std::filesystem::path(MORVANE_SOURCE_DIR) / ".." / "shared" / "corpus";
    const std::filesystem::path fallback = "/work/shared/corpus";
    const auto root = std::filesystem::exists(corpus) ? corpus : fallback;
    if (!std::filesystem::exists(root))
        GTEST_SKIP() << "the shared photo corpus is not on this machine";
    for (const char* name : {"qrcode-2/qr-circles-1", "qrcode-2/#1132", "qrcode-2/22"}) {
        SCOPED_TRACE(name);
        ImageLoad load = imaging::readFile(root / (std::string(name) + ".png"));
        ASSERT_TRUE(load) << load.error;
        auto expected = readFile(root / (std::string(name) + ".txt"));
        ASSERT_TRUE(expected);
        auto decode = DecodeImage::decodeWithImage(*load.image);
        decode->decodeNow();
        EXPECT_EQ(decode->result, *expected);
    }
}

} // namespace
} // namespace morvane::test
