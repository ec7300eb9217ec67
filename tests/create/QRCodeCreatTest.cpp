/*
 * Tests QRCodeCreat, which renders text as a QR code PNG and returns its module count, or returns
 * 0 and writes a message to stderr on failure. The picture is checked pixel by pixel against
 * libqrencode's own symbol, and decoded back through ZXing for several contents up to capacity.
 * Failures are checked too: content over capacity or containing a NUL, targets that cannot be
 * written, and writing to standard output.
 */
#include "create/QRCodeCreat.h"
#include "PngFixture.h"
#include "platform/FileUtil.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <memory>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

namespace {
// A deleter that releases the libqrencode symbol with QRcode_free when the unique_ptr is
// destroyed.
struct QRcodeFree {
    void operator()(QRcode* q) const { QRcode_free(q); }
};
} // namespace

class QRCodeCreatTest : public HomeTest {};

// One character: a version-1 symbol (21 modules), 138x138 pixels at 18 bytes a row, and
// every pixel the colour of its module, with a white 6-pixel border.
TEST_F(QRCodeCreatTest, OneCharacterGivesVersionOneAtSixPixelsAModule) {
    ASSERT_EQ(QRCodeCreat::renderShared("a"), 21);
    auto pic = readPng(QRCodeCreat::sharePath());
    ASSERT_TRUE(pic);
    // 138 = (21 + 2) * 6, the module count plus one border module on each side at six pixels each.
    // 138 one-bit pixels need 18 bytes a row.
    EXPECT_EQ(pic->width, 138u);
    EXPECT_EQ(pic->height, 138u);
    EXPECT_EQ(pic->rowBytes, 18u);
    EXPECT_EQ(pic->interlace, 0);

    // The reference symbol from libqrencode with the same settings: automatic version, level L,
    // 8-bit mode, case-sensitive.
    std::unique_ptr<QRcode, QRcodeFree> expected(QRcode_encodeString("a", 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    ASSERT_EQ(expected->version, 1);
    for (unsigned y = 0; y < pic->height; ++y)
        for (unsigned x = 0; x < pic->width; ++x) {
            // Pixel to module: x=5 gives module -1 (border, white) and x=6 gives module 0. The low
            // bit of each data byte marks a dark module.
            const int mx = int(x) / 6 - 1, my = int(y) / 6 - 1;
            const bool inside = mx >= 0 && my >= 0 && mx < 21 && my < 21;
            const bool dark = inside && (expected->data[my * 21 + mx] & 1);
            ASSERT_EQ(pic->at(x, y), dark ? 0 : 255) << "pixel " << x << "," << y;
        }
}

TEST_F(QRCodeCreatTest, ContentSurvivesARoundTripThroughZXing) {
    const std::vector<std::string> contents{
        "a",
        "MiXeD Case Text abcXYZ", // case-sensitive 8-bit encoding keeps both cases
        "http://www.Example.com/Path?Q=1",
        "中文内容 and ASCII",
        std::string(500, 'k'),
        std::string(2953, 'z'), // the largest byte-mode content of a version-40 symbol at level L
    };
    for (const auto& content : contents) {
        const int modules = QRCodeCreat::renderShared(content);
        ASSERT_GT(modules, 0) << content.size();
        auto pic = readPng(QRCodeCreat::sharePath());
        ASSERT_TRUE(pic);
        // The width follows the returned module count, border included.
        EXPECT_EQ(pic->width, unsigned((modules + 2) * 6));
        EXPECT_EQ(decodeQr(*pic), content) << content.substr(0, 40);
    }
}

TEST_F(QRCodeCreatTest, ContentOverCapacityFailsAndLeavesTheEarlierPicture) {
    ASSERT_GT(QRCodeCreat::renderShared("earlier"), 0);
    // The earlier picture's bytes, kept to check that a failed render does not replace them.
    const auto before = readFile(QRCodeCreat::sharePath());

    testing::internal::CaptureStderr();
    // 2954 bytes exceed the 2953 a symbol can take, so encoding fails and 0 is returned. The error
    // goes to stderr with that prefix; rfind at position 0 checks only the start.
    EXPECT_EQ(QRCodeCreat::renderShared(std::string(2954, 'z')), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Failed to encode the input data:", 0), 0u) << err;
    EXPECT_EQ(readFile(QRCodeCreat::sharePath()), before);
}

TEST_F(QRCodeCreatTest, UnwritableFileIsReportedAndLeavesNoTemporaryFile) {
    const fs::path missing = home.dir() / "no-such-folder" / "out.png";
    testing::internal::CaptureStderr();
    EXPECT_EQ(QRCodeCreat::qrcodecreat("a", missing.string()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create file: " + missing.string() + "\n");

    // A picture that cannot take the target's place (a folder is in the way) leaves
    // nothing behind either.
    const fs::path dir = home.dir() / "out";
    fs::create_directories(dir / "x.png" / "inner");
    testing::internal::CaptureStderr();
    EXPECT_EQ(QRCodeCreat::qrcodecreat("a", (dir / "x.png").string()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create file: " + (dir / "x.png").string() + "\n");
    // Only x.png remains in the folder, so no temporary file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(QRCodeCreatTest, ContentWithAnEmbeddedNulIsRefusedRatherThanCut) {
    testing::internal::CaptureStderr();
    // The five bytes include a NUL. The render is refused rather than encoding only "ab", and no
    // share picture exists afterwards.
    EXPECT_EQ(QRCodeCreat::renderShared(std::string("ab\0cd", 5)), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to encode the input data:"), std::string::npos);
    EXPECT_FALSE(fs::exists(QRCodeCreat::sharePath()));
}

TEST_F(QRCodeCreatTest, DashWritesThePictureToStandardOutput) {
    testing::internal::CaptureStdout();
    // The path "-" sends the PNG to standard output, which is captured and decoded; no file named
    // "-" appears.
    const int modules = QRCodeCreat::qrcodecreat("To stdout", "-");
    const std::string png = testing::internal::GetCapturedStdout();
    ASSERT_EQ(modules, 21);
    auto pic = readPngBytes(png);
    ASSERT_TRUE(pic);
    EXPECT_EQ(decodeQr(*pic), "To stdout");
    EXPECT_FALSE(fs::exists(home.dir() / "-"));
}
