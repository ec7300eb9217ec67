/*
 * Builds seeded greyscale test pictures and turns them into camera frames as the scan screen would
 * show them at a given size, angle and light. It then turns those frames into the engine's
 * recognition query.
 */
#include "support/TexturedPicture.h"

#include "PerceptualHash.h"
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/HalvioScanEngine.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace morvane::test {

Image texturedPicture(uint32_t seed, int width, int height) {
    // The same seed gives the same picture under one standard library, whose distributions decide
    // how numbers are drawn.
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Image p = Image::make(width, height, PixelFormat::Grey8);
    const int a = uniform(0, 255), b = uniform(0, 255);
    const bool across = uniform(0, 1) == 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.row(y)[x] = uint8_t(a + (b - a) * (across ? x : y) / (across ? width : height));
    const int shapes = uniform(8, 16);
    for (int i = 0; i < shapes; ++i) {
        const int level = uniform(0, 255);
        const int cx = uniform(0, width), cy = uniform(0, height);
        const int rx = uniform(width / 12, width / 3), ry = uniform(height / 12, height / 3);
        const bool disc = uniform(0, 1) == 1;
        for (int y = std::max(0, cy - ry); y < std::min(height, cy + ry); ++y)
            for (int x = std::max(0, cx - rx); x < std::min(width, cx + rx); ++x) {
                const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
                // Each shape is either a filled ellipse or its whole bounding rectangle, clipped
                // to the picture.
                if (!disc || dx * dx + dy * dy <= 1)
                    p.row(y)[x] = uint8_t(level);
            }
    }
    return p;
}

CameraFrame frameShowingUpright(const Image& picture, const Showing& showing) {
    Image g = partner::PerceptualHash::greyUpright(picture);
    // The portrait view is 320 × 480 points, one frame pixel each.
    int w = std::max(8, int(std::lround(320 * showing.size)));
    int h = std::max(8, int(std::lround(double(w) * g.height / g.width)));
    // Aspect is kept and height is capped: size 1 on an upright 100 × 200 picture gives 320 × 640,
    // then 240 × 480.
    if (h > 480) {
        w = w * 480 / h;
        h = 480;
    }
    g = imaging::scale(g, w, h, true);
    if (showing.degrees != 0)
        g = partner::PerceptualHash::rotated(g, showing.degrees, 255);
    // The camera screen shows its landscape frames turned a quarter clockwise.
    g.orientation = Orientation::Left;
    CameraFrame frame = CameraFrameCrop::frameShowing(imaging::upright(g));
    if (showing.light != 0) {
        for (size_t i = 0; i < frame.bgra.size(); ++i) {
            // Every fourth byte is alpha in BGRA and is left alone.
            if (i % 4 == 3)
                continue;
            const double v = frame.bgra[i];
            // Positive light moves toward white and negative toward black: v = 100 becomes 178 at
            // 0.5 and 50 at −0.5.
            const double lit = showing.light > 0 ? v + (255 - v) * showing.light : v * (1 + showing.light);
            frame.bgra[i] = uint8_t(std::clamp(std::lround(lit), 0L, 255L));
        }
    }
    return frame;
}

std::string recognitionQuery(const Image& picture, const Showing& showing) {
    return HalvioScanEngine::recognitionJpeg(CameraFrameCrop::prepare(frameShowingUpright(picture, showing)));
}

} // namespace morvane::test
