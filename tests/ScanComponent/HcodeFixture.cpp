/*
 * Test helpers that turn a module matrix into a synthetic grey photograph and feed grey pictures
 * to the library's C entry points. printMatrix builds one homogeneous 3 x 3 transform from a
 * Placement and inverts it. It then maps every pixel back into module space to sample it, and may
 * blur the result and add seeded noise. upsideDown and frameFromGrey reshape a picture for other
 * entries, and decodeWithLibrary holds a decoder handle for one call and collects the status, text
 * and message log.
 */
#include "HcodeFixture.h"

#include "ScanComponent/hcode/Hcode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace morvane::test {
namespace {

using Mat3 = std::array<double, 9>;

// A row-major 3 x 3 product; r starts at zero because each entry is summed.
Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

// Inverse as the adjugate divided by the determinant, in row-major order.
Mat3 inverse(const Mat3& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

} // namespace

hcode::GreyImage printMatrix(const hcode::ModuleMatrix& matrix, const Placement& p) {
    // Code plane in modules, centred on the code -> perspective -> scale -> turn -> place.
    const double rad = p.angle * std::numbers::pi / 180.0;
    // The bottom row makes the homogeneous weight 1 + tiltX * u + tiltY * v, so the scale changes
    // across the code; with both tilts at zero the map is affine.
    const Mat3 persp = {1, 0, 0, 0, 1, 0, p.tiltX, p.tiltY, 1};
    // Rotation by the angle, scaled to moduleSize pixels per module and moved to the picture
    // centre.
    const Mat3 place = {p.moduleSize * std::cos(rad),
                        -p.moduleSize * std::sin(rad),
                        p.centreX,
                        p.moduleSize * std::sin(rad),
                        p.moduleSize * std::cos(rad),
                        p.centreY,
                        0,
                        0,
                        1};
    // Mapping from pixels back to modules samples each pixel exactly once, with none left out.
    const Mat3 inv = inverse(multiply(place, persp));

    hcode::GreyImage img;
    img.width = p.width;
    img.height = p.height;
    img.pixels.assign(static_cast<size_t>(p.width) * p.height, static_cast<uint8_t>(p.paper));
    auto inkAt = [&](double x, double y) {
        const double w = inv[6] * x + inv[7] * y + inv[8];
        // Adding half the matrix size turns coordinates centred on the code into column and row
        // indexes.
        const double u = (inv[0] * x + inv[1] * y + inv[2]) / w + matrix.width / 2.0;
        const double v = (inv[3] * x + inv[4] * y + inv[5]) / w + matrix.height / 2.0;
        // Points outside the code count as paper.
        if (u < 0 || v < 0 || u >= matrix.width || v >= matrix.height)
            return 0;
        return static_cast<int>(matrix.at(static_cast<int>(v), static_cast<int>(u)));
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int dark = 0;
            // Four samples per pixel give 0 to 4 dark hits. With paper 230 and ink 30, two hits
            // give 230 - 200 * 2 / 4 = 130, so module edges come out grey.
            for (double dy : {0.25, 0.75})
                for (double dx : {0.25, 0.75})
                    dark += inkAt(x + dx, y + dy);
            img.pixels[static_cast<size_t>(y) * p.width + x] =
                static_cast<uint8_t>(p.paper - (p.paper - p.ink) * dark / 4);
        }
    if (p.blur) {
        // The blur reads a copy, so pixels already smoothed don't feed their neighbours. The 1-2-1
        // by 1-2-1 weights sum to 16, and the outermost rows and columns stay unblurred.
        auto src = img.pixels;
        for (int y = 1; y + 1 < p.height; ++y)
            for (int x = 1; x + 1 < p.width; ++x) {
                auto at = [&](int dx, int dy) { return src[static_cast<size_t>(y + dy) * p.width + x + dx]; };
                const int sum = at(-1, -1) + 2 * at(0, -1) + at(1, -1) + 2 * at(-1, 0) + 4 * at(0, 0) + 2 * at(1, 0) +
                                at(-1, 1) + 2 * at(0, 1) + at(1, 1);
                img.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(sum / 16);
            }
    }
    if (p.noise > 0) {
        uint32_t state = p.seed;
        for (auto& px : img.pixels) {
            // Linear congruential steps from the seed make the noise repeat for a given seed. The
            // upper bits give a delta from -noise to +noise, and the result is clamped to 0..255.
            state = state * 1664525u + 1013904223u;
            const int delta = static_cast<int>((state >> 16) % (2 * p.noise + 1)) - p.noise;
            px = static_cast<uint8_t>(std::clamp(px + delta, 0, 255));
        }
    }
    return img;
}

hcode::GreyImage upsideDown(const hcode::GreyImage& image) {
    hcode::GreyImage out = image;
    // Row y takes row height - 1 - y of the source.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + static_cast<long>(image.height - 1 - y) * image.width, image.width,
                    out.pixels.begin() + static_cast<long>(y) * image.width);
    return out;
}

CameraFrame frameFromGrey(const hcode::GreyImage& image, int rowPadding) {
    CameraFrame f;
    f.width = image.width;
    f.height = image.height;
    f.bytesPerRow = image.width * 4 + rowPadding;
    // Filling with 0x7f first leaves that value in the padding bytes after each row.
    f.bgra.assign(static_cast<size_t>(f.bytesPerRow) * f.height, 0x7f);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* px = &f.bgra[static_cast<size_t>(y) * f.bytesPerRow + x * 4];
            const uint8_t g = image.pixels[static_cast<size_t>(y) * image.width + x];
            // Blue, green and red all get the grey value, and alpha is opaque.
            px[0] = px[1] = px[2] = g;
            px[3] = 255;
        }
    return f;
}

LibraryResult decodeWithLibrary(const hcode::GreyImage& image, int origin, int capacity) {
    LibraryResult r;
    HcodeHandle* raw = nullptr;
    // A failed create still passes its handle to Hcode_Destroy before returning the default
    // result.
    if (Hcode_Create(&raw, 800, 600) != 0) {
        Hcode_Destroy(raw);
        return r;
    }
    // From here on, the handle is released on every return.
    std::unique_ptr<HcodeHandle, int (*)(HcodeHandle*)> handle(raw, Hcode_Destroy);
    Hcode_Set_Origin(raw, origin);
    std::string out(static_cast<size_t>(capacity), '\0');
    // length goes in as the buffer size, and on success it is read back as the text length.
    int length = capacity;
    r.status = Hcode_Decode_gray(raw, image.pixels.data(), image.width, image.height, out.data(), &length);
    // The log is read whether or not decoding succeeded, so failures can be reported with their
    // messages.
    r.log = Hcode_Get_Log(raw);
    if (r.status == 0) {
        // Text and length are kept only on status 0; c_str ends the text at the first zero byte.
        r.text = out.c_str();
        r.length = length;
    }
    return r;
}

} // namespace morvane::test
