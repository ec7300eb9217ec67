// Photos that a peer reader reads and the still-picture decode missed, by cause, each
// made here with qrencode and ImageMagick.
#include "ScanComponent/DecodeImage.h"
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

} // namespace
} // namespace morvane::test
