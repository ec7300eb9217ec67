// Round trip of the writer's pictures through scan mode 1: the picture as `make hcode`
// writes it, turned by quarter turns and small angles, shown to the camera.
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/DecodeMotheds.h"
#include "ScanComponent/hcode/HcodeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane::test {
namespace {

// The grey picture turned clockwise by `degrees` about its centre, on a canvas that holds
// it all, with bilinear sampling and white outside (as an image editor turns it).
Image turned(const hcode::GreyImage& g, double degrees) {
    const double r = degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    const int w = static_cast<int>(std::lround(std::fabs(g.width * c) + std::fabs(g.height * s)));
    const int h = static_cast<int>(std::lround(std::fabs(g.width * s) + std::fabs(g.height * c)));
    Image out = Image::make(w, h, PixelFormat::Grey8, 255);
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < g.width && y < g.height ? g.pixels[static_cast<size_t>(y) * g.width + x] : 255;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
            const double sx = c * dx + s * dy + g.width / 2.0 - 0.5, sy = -s * dx + c * dy + g.height / 2.0 - 0.5;
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const double fx = sx - ix, fy = sy - iy;
            const double v = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                             (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
            out.row(y)[x] = static_cast<uint8_t>(std::lround(v));
        }
    return out;
}

TEST(HcodeTurnTest, WriterPicturesReadAtEveryQuarterTurnAndSmallAngles) {
    const std::string texts[] = {"HELLO WORLD", "1234567890", "https://example.com/h", "Mixed text, 42!"};
    const double angles[] = {0, 90, 180, 270, 7, -7, 15, -15};
    const int moduleSizes[] = {4, 6, 8, 12};
    int failures = 0;
    for (const auto& text : texts) {
        auto matrix = hcode::HcodeWriter::encode(text);
        ASSERT_TRUE(matrix) << text;
        std::string expected = text;
        std::erase(expected, ' ');
        for (int moduleSize : moduleSizes) {
            const auto picture = hcode::HcodeWriter::render(*matrix, moduleSize, 4);
            for (double angle : angles) {
                const auto frame = CameraFrameCrop::frameShowing(turned(picture, angle));
                const auto read = DecodeMotheds::sharedInstance().hcodeDecodeGray(frame);
                const bool ok = read && *read == expected;
                failures += !ok;
                EXPECT_TRUE(ok) << text << ", " << moduleSize << " px modules, turned " << angle << " degrees";
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace morvane::test
