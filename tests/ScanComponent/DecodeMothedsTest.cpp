/*
 * Tests how DecodeMotheds reads H-codes from camera frames. It covers the grey conversion weights,
 * the removal of spaces from decoded text, "null" for bytes that are not UTF-8, and no result for
 * frames without a code or with too few pixels. It also checks that library messages go to the
 * Logger. Frames are printed from HcodeWriter matrices with the HcodeFixture helpers.
 */
#include "HcodeFixture.h"

#include "ScanComponent/DecodeMotheds.h"
#include "ScanComponent/hcode/HcodeText.h"
#include "ScanComponent/hcode/HcodeWriter.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;
using hcode::HcodeWriter;

namespace {

// Encodes text, prints it at module size 7 with angle 4, and passes rowPadding through to
// frameFromGrey. If encoding fails, the test records a failure and prints a blank 15 × 15 matrix
// so that a frame is still returned.
CameraFrame frameWith(const std::string& text, int rowPadding = 0, std::optional<hcode::TextMode> mode = {}) {
    HcodeWriter::Options o;
    o.mode = mode;
    auto m = HcodeWriter::encode(text, o);
    EXPECT_TRUE(m) << text;
    Placement p;
    p.moduleSize = 7;
    p.angle = 4;
    return frameFromGrey(printMatrix(m ? *m : hcode::ModuleMatrix(15, 15), p), rowPadding);
}

} // namespace

TEST(DecodeMotheds, GreyFromBgraWeights) {
    // The three weights sum to 256, so white stays white: (29 + 150 + 77) * 255 >> 8 = 255.
    EXPECT_EQ(DecodeMotheds::greyOf(255, 255, 255), 255);
    EXPECT_EQ(DecodeMotheds::greyOf(255, 0, 0), 28);  // 29 * 255 >> 8
    EXPECT_EQ(DecodeMotheds::greyOf(0, 255, 0), 149); // 150 * 255 >> 8
    EXPECT_EQ(DecodeMotheds::greyOf(0, 0, 255), 76);  // 77 * 255 >> 8
}

TEST(DecodeMotheds, TextComesBackWithoutSpaces) {
    struct Row {
        std::string printed, returned;
        int rowPadding;
    };
    // Both an ASCII space and the full-width space bytes are removed; the padded case has 32 extra
    // bytes per row.
    for (const Row& r : {Row{"scan me", "scanme", 0}, Row{"full\xE3\x80\x80width space", "fullwidthspace", 0},
                         Row{"padded rows", "paddedrows", 32}}) {
        auto text = DecodeMotheds::sharedInstance().hcodeDecodeGray(frameWith(r.printed, r.rowPadding));
        EXPECT_EQ(text, r.returned);
    }
}

TEST(DecodeMotheds, BytesThatAreNotUtf8ReadAsNull) {
    EXPECT_EQ(DecodeMotheds::sharedInstance().hcodeDecodeGray(frameWith("ok\xff\xfe", 0, hcode::TextMode::Bytes)),
              "null");
}

TEST(DecodeMotheds, NothingForFramesWithoutACodeOrWithMissingPixels) {
    hcode::GreyImage empty;
    empty.width = 640;
    empty.height = 480;
    empty.pixels.assign(640 * 480, 200);
    EXPECT_FALSE(DecodeMotheds::sharedInstance().hcodeDecodeGray(frameFromGrey(empty)));

    auto shortFrame = frameWith("short");
    // Halving the buffer leaves fewer bytes than the frame's rows need, and a default frame has no
    // pixels; both read as no result.
    shortFrame.bgra.resize(shortFrame.bgra.size() / 2);
    EXPECT_FALSE(DecodeMotheds::sharedInstance().hcodeDecodeGray(shortFrame));
    EXPECT_FALSE(DecodeMotheds::sharedInstance().hcodeDecodeGray(CameraFrame{}));
}

TEST(DecodeMotheds, LibraryMessagesGoToTheDiagnosticLog) {
    std::vector<std::string> lines;
    Logger::setSink([&](const std::string& line) { lines.push_back(line); });
    Logger::setEnabled(true);
    hcode::GreyImage empty;
    empty.width = 320;
    empty.height = 240;
    empty.pixels.assign(320 * 240, 200);
    DecodeMotheds::sharedInstance().hcodeDecodeGray(frameFromGrey(empty));
    // The logger is turned off and its sink cleared before the check, so nothing later writes into
    // the local vector once it is out of scope.
    Logger::setEnabled(false);
    Logger::setSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"hcode: OK!", "hcode: 1: barcode not found in image!"}));
}
