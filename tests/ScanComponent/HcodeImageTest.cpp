/*
 * Checks the library's grey-picture decoder end to end on synthetic photographs from printMatrix.
 * A parameterised suite writes texts in each text mode, turns and places them, and expects them
 * back through decodeWithLibrary. Further tests pin refusals to exact log messages: pictures with
 * no code, candidates too large or too elongated, a corner too near the edge, and mismatched ring
 * rows. Others cover the scan-line module splitter, the output buffer and the picture width limit.
 */
#include "HcodeFixture.h"

#include "ScanComponent/DecodeMotheds.h"
#include "ScanComponent/hcode/HcodeLog.h"
#include "ScanComponent/hcode/HcodeWriter.h"
#include "ScanComponent/hcode/ModuleGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace morvane;
using namespace morvane::test;
using hcode::HcodeLog;
using hcode::HcodeWriter;

namespace {

// One printed case: a name for the test list, the text, the inner side given to the writer for
// both width and height, the quarter turns and the placement.
struct PrintCase {
    const char* name;
    std::string text;
    int inner; // 0: the writer's choice
    int turns; // quarter turns of the printed code
    Placement placement;
};

// Builds a default Placement (640 x 480, centred, clean) with only the given distortions.
Placement at(double moduleSize, double angle = 0, double tiltX = 0, double tiltY = 0, bool blur = false,
             int noise = 0) {
    Placement p;
    p.moduleSize = moduleSize;
    p.angle = angle;
    p.tiltX = tiltX;
    p.tiltY = tiltY;
    p.blur = blur;
    p.noise = noise;
    return p;
}

// Applies turnedClockwise to the copy passed in, once per turn.
hcode::ModuleMatrix turned(hcode::ModuleMatrix m, int turns) {
    for (int i = 0; i < turns; ++i)
        m = hcode::turnedClockwise(m);
    return m;
}

// A case prints as its name (its texts and pictures say nothing in a test list).
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class HcodePrinted : public ::testing::TestWithParam<PrintCase> {};

} // namespace

// Printed codes survive scaling, turning, mild perspective, blur and noise in a 640 x 480 frame.
TEST_P(HcodePrinted, DecodesThroughTheFrameEntry) {
    const auto& c = GetParam();
    HcodeWriter::Options options;
    options.innerWidth = options.innerHeight = c.inner;
    auto m = HcodeWriter::encode(c.text, options);
    ASSERT_TRUE(m);
    const auto picture = printMatrix(turned(*m, c.turns), c.placement);
    auto r = decodeWithLibrary(picture);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.text, c.text);
    // The length must be the byte count, which for 中文 H码 differs from the character count.
    EXPECT_EQ(r.length, static_cast<int>(c.text.size()));
}

// The cases cover each text mode and turns 0 to 3, with angles from -15 to 12 degrees, perspective
// up to 0.006, blur and noise of 12 grey levels. Inner size 23 lies in the 7-bit range. Inner size
// 49 has 2376 data modules, which give more than 255 eight-bit codewords, so it needs more than
// one block.
INSTANTIATE_TEST_SUITE_P(
    Cases, HcodePrinted,
    ::testing::Values(
        PrintCase{"digits6bit", "0123456789", 0, 0, at(8)}, PrintCase{"set45", "hello world 123", 0, 1, at(7, 5)},
        PrintCase{"set64", "a@b{c}[d];\"e\"\\", 0, 2, at(7, -8)},
        PrintCase{"ascii7", "Mixed Case ~ text", 0, 3, at(6, 12)}, PrintCase{"bytes", "中文 H码", 0, 0, at(6, -15)},
        PrintCase{"sevenBit", "http://example.com/h?id=42", 23, 1, at(6, 3, 0.004, 0, true)},
        PrintCase{"eightBit", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789", 0, 2, at(5, 10, 0, 0.004)},
        PrintCase{"blocks", std::string(150, 'x') + "END", 49, 3, at(5, 7, 0, 0, true)},
        PrintCase{"noisy", "noise and blur", 0, 0, at(7, -4, 0, 0, true, 12)},
        PrintCase{"perspective", "tilted 12345", 0, 1, at(7, 0, 0.006, -0.005)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HcodeImage, OriginFlagZeroReadsRowsBottomUp) {
    auto m = HcodeWriter::encode("origin");
    ASSERT_TRUE(m);
    // The rows are flipped, so origin 0, which reads rows bottom-up, must decode the picture and
    // origin 1 must not.
    const auto picture = upsideDown(printMatrix(*m, at(8, 6)));
    auto zero = decodeWithLibrary(picture, 0);
    EXPECT_EQ(zero.status, 0) << zero.log;
    EXPECT_EQ(zero.text, "origin");
    auto one = decodeWithLibrary(picture, 1);
    EXPECT_NE(one.status, 0);
    EXPECT_NE(one.text, "origin");
}

namespace {

// Paper grey 230, the same as Placement's default.
hcode::GreyImage blank(int width = 640, int height = 480) {
    hcode::GreyImage img;
    img.width = width;
    img.height = height;
    img.pixels.assign(static_cast<size_t>(width) * height, 230);
    return img;
}

// Value 30 matches Placement's default ink; the loop checks no bounds, so rectangles must lie
// inside the picture.
void fillRect(hcode::GreyImage& img, int x0, int y0, int w, int h, uint8_t value = 30) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            img.pixels[static_cast<size_t>(y) * img.width + x] = value;
}

hcode::ModuleMatrix codeOf(const std::string& text, int innerWidth = 0, int innerHeight = 0) {
    HcodeWriter::Options o;
    o.innerWidth = innerWidth;
    // A zero height follows the width, giving a square code.
    o.innerHeight = innerHeight ? innerHeight : innerWidth;
    auto m = HcodeWriter::encode(text, o);
    EXPECT_TRUE(m);
    // A failed encode is recorded by EXPECT_TRUE, and a blank 15 x 15 matrix lets the test run on.
    return m ? *m : hcode::ModuleMatrix(15, 15);
}

} // namespace

TEST(HcodeImage, PicturesWithoutACodeAreNotFound) {
    auto r = decodeWithLibrary(blank());
    EXPECT_EQ(r.status, -1);
    // The exact log is compared, including the library's CR LF line ends.
    EXPECT_EQ(r.log, "OK!\r\n1: barcode not found in image!\r\n");

    // Two module-sized dots and some lines: fewer than three dots.
    auto img = blank();
    fillRect(img, 100, 100, 8, 8);
    fillRect(img, 130, 100, 8, 8);
    for (int i = 0; i < 4; ++i)
        fillRect(img, 200, 100 + 40 * i, 200, 3);
    r = decodeWithLibrary(img);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.log, "OK!\r\n1: barcode not found in image!\r\n");
}

TEST(HcodeImage, CandidateSizeAndShapeLimits) {
    struct Row {
        const char* name;
        hcode::ModuleMatrix matrix;
        double moduleSize;
        bool found;
    };
    // 35 modules at 11 pixels make a 385-pixel code, which must be found; at 12 pixels it is 420
    // pixels and must not be.
    const auto big = codeOf("size limit", 33); // 35 modules a side
    const auto narrow = codeOf("narrow", 23, 13), tooNarrow = codeOf("too narrow", 39, 13);
    for (const Row& r : {Row{"385 pixels", big, 11, true}, Row{"420 pixels", big, 12, false},
                         Row{"ratio 2.3", narrow, 8, true}, Row{"ratio 3.1", tooNarrow, 8, false}}) {
        Placement p;
        p.moduleSize = r.moduleSize;
        auto result = decodeWithLibrary(printMatrix(r.matrix, p));
        // A refused candidate must give the same log as a picture with no code.
        EXPECT_EQ(result.status == 0, r.found) << r.name << "\n" << result.log;
        if (!r.found) {
            EXPECT_EQ(result.log, "OK!\r\n1: barcode not found in image!\r\n") << r.name;
        }
    }
}

TEST(HcodeImage, CornerNearTheEdgeFailsTheBorder) {
    const auto m = codeOf("edge", 17);
    Placement p;
    p.moduleSize = 7;
    p.angle = 10;
    // The code's leftmost corner lies 3 pixels from the left edge of the picture.
    const double half = 19 * 7 / 2.0 * (std::cos(10 * 3.14159265 / 180) + std::sin(10 * 3.14159265 / 180));
    // A square of 19 * 7 = 133 pixels turned 10 degrees reaches 133 / 2 * (cos 10 + sin 10), about
    // 77 pixels, from its centre in x. A centre at 3 + 77 therefore puts the leftmost corner at x
    // = 3.
    p.centreX = 3 + half;
    auto r = decodeWithLibrary(printMatrix(m, p));
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.log.find("not found barcode border!"), std::string::npos) << r.log;
    // Moved to 40 pixels from the edge, the same code must decode.
    p.centreX = 40 + half;
    EXPECT_EQ(decodeWithLibrary(printMatrix(m, p)).text, "edge");
}

TEST(HcodeImage, DifferentRowCountsOnTheTwoSidesFailToSeparate) {
    const auto m = codeOf("rows", 21); // 23 x 23 modules
    Placement p;
    p.moduleSize = 8;
    auto img = printMatrix(m, p);
    // Repaint the right ring column with 21 alternations instead of 23.
    const int top = 240 - 92, right = 320 + 92;
    // The 23 x 23 code at 8 pixels a module spans 184 pixels, from y = 240 - 92 = 148 down and up
    // to x = 412. Its last 8 columns are repainted as 21 bands of 184 / 21, about 8.76 pixels
    // each, starting dark.
    for (int y = top; y < top + 184; ++y) {
        const bool dark = static_cast<int>((y - top) / (184.0 / 21)) % 2 == 0;
        for (int x = right - 8; x < right; ++x)
            img.pixels[static_cast<size_t>(y) * img.width + x] = dark ? 30 : 230;
    }
    auto r = decodeWithLibrary(img);
    EXPECT_EQ(r.status, -1);
    // The failure to separate is logged first, followed by the overall failure.
    EXPECT_EQ(r.log, "OK!\r\n1: fail to separate barcode!\r\n2: fail to decode gray image!\r\n");
}

TEST(HcodeScanLine, OneCentrePerModuleOrNothing) {
    // A strip of modules of 6 pixels along a scan line: '#' dark, '.' light.
    struct Row {
        const char* modules;
        int centres; // 0: the line fails
    };
    // Runs longer than one module, such as three light or five dark modules, must still yield one
    // centre per module; nine runs are refused while eleven are accepted.
    for (const Row& r : {Row{"#.#.#.#.#.#", 11}, Row{"#.#.#.#.#", 0} /* 9 runs */, Row{"#...#.#.#.#.#.#.#.#.#", 21},
                         Row{"#####.#.#.#.#.#.#.#.#.#", 23}, Row{"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#...#", 35}}) {
        // The strip is drawn in row 10 from x = 20, with value 1 for dark and 0 for light, and a
        // 20-pixel margin on either side.
        const int n = static_cast<int>(std::strlen(r.modules));
        const int width = n * 6 + 40;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * 20, 0);
        for (int x = 0; x < n * 6; ++x)
            pixels[10 * width + 20 + x] = r.modules[x / 6] == '#';
        const hcode::Plane plane{pixels.data(), width, 20, width};
        // The scan runs along row 10 from the strip's start to its end.
        auto centres = hcode::moduleCentres(plane, {20, 10}, {20.0 + n * 6, 10});
        if (r.centres == 0) {
            EXPECT_FALSE(centres) << r.modules;
            continue;
        }
        ASSERT_TRUE(centres) << r.modules;
        ASSERT_EQ(static_cast<int>(centres->size()), r.centres) << r.modules;
        // Module i spans x = 20 + 6i to 20 + 6i + 5, so its centre is expected at 20 + 6i + 2.5,
        // within 1.5 pixels.
        for (int i = 0; i < r.centres; ++i)
            EXPECT_NEAR((*centres)[i].x, 20 + 6 * i + 2.5, 1.5) << r.modules << " module " << i;
    }
}

TEST(HcodeImage, OutputBufferAndImageLimits) {
    auto m = codeOf("buffer limit");
    auto picture = printMatrix(m, at(8));
    // "buffer limit" has 12 characters: 13 bytes hold it with the terminating zero, and 12 bytes
    // do not.
    EXPECT_EQ(decodeWithLibrary(picture, 1, 13).text, "buffer limit");
    EXPECT_EQ(decodeWithLibrary(picture, 1, 12).status, -1); // no room for the terminating zero

    Placement large;
    // A picture one pixel wider than the 800 that decodeWithLibrary passes to Hcode_Create must be
    // refused.
    large.width = 801;
    large.centreX = 400;
    large.moduleSize = 8;
    EXPECT_EQ(decodeWithLibrary(printMatrix(m, large)).status, -1);
}
