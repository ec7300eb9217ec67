#include "platform/Imaging.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

Image Image::make(int width, int height, PixelFormat format, uint8_t fill) {
    Image img;
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > imaging::kMaxPixels)
        return img;
    img.width = width;
    img.height = height;
    img.format = format;
    img.bytesPerRow = width * static_cast<int>(format);
    img.pixels.assign(static_cast<size_t>(img.bytesPerRow) * height, fill);
    return img;
}

bool Image::turned() const {
    switch (orientation) {
    case Orientation::LeftMirrored:
    case Orientation::Right:
    case Orientation::RightMirrored:
    case Orientation::Left:
        return true;
    default:
        return false;
    }
}

namespace imaging {
namespace {

// Maps a displayed pixel (dx, dy) to the stored pixel it shows: sx = ax·dx + bx·dy + cx,
// sy = ay·dx + by·dy + cy.
struct Mapping {
    int ax, bx, cx, ay, by, cy;
    int sx(int dx, int dy) const { return ax * dx + bx * dy + cx; }
    int sy(int dx, int dy) const { return ay * dx + by * dy + cy; }
};

Mapping mappingFor(const Image& p) {
    const int w = p.width - 1, h = p.height - 1;
    switch (p.orientation) {
    case Orientation::UpMirrored:
        return {-1, 0, w, 0, 1, 0};
    case Orientation::Down:
        return {-1, 0, w, 0, -1, h};
    case Orientation::DownMirrored:
        return {1, 0, 0, 0, -1, h};
    case Orientation::LeftMirrored:
        return {0, 1, 0, 1, 0, 0};
    case Orientation::Right:
        return {0, 1, 0, -1, 0, h};
    case Orientation::RightMirrored:
        return {0, -1, w, -1, 0, h};
    case Orientation::Left:
        return {0, -1, w, 1, 0, 0};
    case Orientation::Up:
    default:
        return {1, 0, 0, 0, 1, 0};
    }
}

inline uint8_t greyOf(const uint8_t* bgra) {
    return static_cast<uint8_t>((29 * bgra[0] + 150 * bgra[1] + 77 * bgra[2] + 128) >> 8);
}

#if defined(__SSE2__)
// Four BGRA pixels' weighted sums, as greyOf forms them, in four 32-bit lanes.
inline __m128i greySums(__m128i four) {
    const __m128i weights = _mm_setr_epi16(29, 150, 77, 0, 29, 150, 77, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(four, zero), weights));
    const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(four, zero), weights));
    const __m128i sums =
        _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lo, hi, 0x88)), _mm_castps_si128(_mm_shuffle_ps(lo, hi, 0xDD)));
    return _mm_srli_epi32(_mm_add_epi32(sums, _mm_set1_epi32(128)), 8);
}

// The grey of 16 BGRA pixels. The weighted sums fit in 32 bits and the results in a
// byte, so the values are exactly greyOf's.
inline __m128i grey16(const uint8_t* bgra) {
    auto load = [bgra](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + at)); };
    const __m128i a = _mm_packs_epi32(greySums(load(0)), greySums(load(16)));
    const __m128i b = _mm_packs_epi32(greySums(load(32)), greySums(load(48)));
    return _mm_packus_epi16(a, b);
}
#endif

// Grey of `count` BGRA pixels in a row.
inline void greyRow(const uint8_t* bgra, uint8_t* out, int count) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= count; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), grey16(bgra + static_cast<size_t>(x) * 4));
#endif
    for (; x < count; ++x)
        out[x] = greyOf(bgra + static_cast<size_t>(x) * 4);
}

// The grey of a 16 × 16 block of BGRA pixels, turned: rows[k] points at 16 pixels of
// one stored row, and out[j][k] becomes the grey of rows[k]'s pixel j.
inline void greyBlockTurned(const uint8_t* const (&rows)[16], uint8_t* const (&out)[16]) {
#if defined(__SSE2__)
    // Four rounds of interleaving rows i and i + 8 turn a 16 × 16 block of bytes.
    __m128i a[16], b[16];
    for (int k = 0; k < 16; ++k)
        a[k] = grey16(rows[k]);
    auto round = [](const __m128i(&from)[16], __m128i(&to)[16]) {
        for (int i = 0; i < 8; ++i) {
            to[2 * i] = _mm_unpacklo_epi8(from[i], from[i + 8]);
            to[2 * i + 1] = _mm_unpackhi_epi8(from[i], from[i + 8]);
        }
    };
    round(a, b);
    round(b, a);
    round(a, b);
    round(b, a);
    for (int j = 0; j < 16; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j]), a[j]);
#else
    for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 16; ++k)
            out[j][k] = greyOf(rows[k] + j * 4);
#endif
}

// Fills `out` (at most the displayed size) with the displayed pixels as grey. Bands of
// 16 canvas rows are walked column by column: for a turned picture the band's pixels in
// one column are neighbours in one stored row, so each cache line is read once.
template <int Channels> void drawUpright(const Image& picture, const Mapping& m, Image& out) {
    const int64_t bpr = picture.bytesPerRow;
    const int64_t colStep = m.ay * bpr + m.ax * Channels;
    const int64_t rowStep = m.by * bpr + m.bx * Channels;
    const uint8_t* origin = picture.pixels.data() + (m.cy * bpr + m.cx * Channels);
    constexpr int kBand = 16;
    if constexpr (Channels == 4) {
        if (m.ax == 1 && m.ay == 0 && m.bx == 0) {
            // Upright rows (Up, DownMirrored): each canvas row is the start of one stored row.
            for (int y = 0; y < out.height; ++y)
                greyRow(origin + rowStep * y, out.row(y), out.width);
            return;
        }
        if (m.ax == 0 && m.bx == 1 && m.by == 0) {
            // Turned with stored rows read forwards (Right, the camera crop, and
            // LeftMirrored): 16 canvas columns are 16 stored rows, whose next 16 pixels
            // are made grey together and turned as one block.
            const int fullRows = out.height - out.height % kBand;
            const int fullCols = out.width - out.width % kBand;
            const uint8_t* src[kBand];
            uint8_t* dst[kBand];
            for (int y0 = 0; y0 < fullRows; y0 += kBand) {
                for (int x0 = 0; x0 < fullCols; x0 += kBand) {
                    for (int k = 0; k < kBand; ++k) {
                        src[k] = origin + colStep * (x0 + k) + rowStep * y0;
                        dst[k] = out.row(y0 + k) + x0;
                    }
                    greyBlockTurned(src, dst);
                }
            }
            // The edges the blocks leave, pixel by pixel.
            for (int y = 0; y < out.height; ++y) {
                const int from = y < fullRows ? fullCols : 0;
                uint8_t* row = out.row(y);
                for (int x = from; x < out.width; ++x)
                    row[x] = greyOf(origin + colStep * x + rowStep * y);
            }
            return;
        }
    }
    for (int y0 = 0; y0 < out.height; y0 += kBand) {
        const int rows = std::min(kBand, out.height - y0);
        uint8_t* dst[kBand];
        for (int k = 0; k < rows; ++k)
            dst[k] = out.row(y0 + k);
        const uint8_t* col = origin + rowStep * y0;
        for (int x = 0; x < out.width; ++x, col += colStep) {
            const uint8_t* px = col;
            for (int k = 0; k < rows; ++k, px += rowStep) {
                if constexpr (Channels == 1)
                    dst[k][x] = px[0];
                else
                    dst[k][x] = greyOf(px);
            }
        }
    }
}

} // namespace

Image upright(const Image& picture) {
    if (picture.empty())
        return {};
    if (picture.orientation == Orientation::Up)
        return picture;
    const Mapping m = mappingFor(picture);
    Image out = Image::make(picture.displayWidth(), picture.displayHeight(), picture.format);
    const int ch = picture.channels();
    for (int y = 0; y < out.height; ++y) {
        uint8_t* dst = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* src = picture.row(m.sy(x, y)) + static_cast<size_t>(m.sx(x, y)) * ch;
            std::copy(src, src + ch, dst + static_cast<size_t>(x) * ch);
        }
    }
    return out;
}

Image crop(const uint8_t* pixels, int width, int height, int bytesPerRow, PixelFormat format, const RectF& rect) {
    if (!pixels || width <= 0 || height <= 0 || !(rect.width > 0) || !(rect.height > 0))
        return {};
    const int x0 = std::max(0, static_cast<int>(std::floor(rect.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(rect.y)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(rect.x + rect.width)));
    const int y1 = std::min(height, static_cast<int>(std::ceil(rect.y + rect.height)));
    if (x1 <= x0 || y1 <= y0)
        return {};
    Image out = Image::make(x1 - x0, y1 - y0, format);
    const int ch = out.channels();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * bytesPerRow + static_cast<size_t>(x0) * ch;
        std::copy(src, src + static_cast<size_t>(out.width) * ch, out.row(y - y0));
    }
    return out;
}

Image crop(const Image& picture, const RectF& rect) {
    if (picture.empty())
        return {};
    Image out = crop(picture.pixels.data(), picture.width, picture.height, picture.bytesPerRow, picture.format, rect);
    out.orientation = picture.orientation;
    return out;
}

Image scale(const Image& picture, int width, int height, bool interpolate) {
    if (picture.empty() || width <= 0 || height <= 0)
        return {};
    const Image up = upright(picture);
    Image out = Image::make(width, height, up.format);
    if (out.empty())
        return out;
    const int ch = up.channels();
    const double fx = static_cast<double>(up.width) / width;
    const double fy = static_cast<double>(up.height) / height;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = out.row(y);
        const double syf = (y + 0.5) * fy - 0.5;
        if (!interpolate) {
            const int sy = std::clamp(static_cast<int>((y + 0.5) * fy), 0, up.height - 1);
            for (int x = 0; x < width; ++x) {
                const int sx = std::clamp(static_cast<int>((x + 0.5) * fx), 0, up.width - 1);
                const uint8_t* src = up.row(sy) + static_cast<size_t>(sx) * ch;
                std::copy(src, src + ch, dst + static_cast<size_t>(x) * ch);
            }
            continue;
        }
        const int y0 = std::clamp(static_cast<int>(std::floor(syf)), 0, up.height - 1);
        const int y1 = std::min(y0 + 1, up.height - 1);
        const double wy = std::clamp(syf - y0, 0.0, 1.0);
        for (int x = 0; x < width; ++x) {
            const double sxf = (x + 0.5) * fx - 0.5;
            const int x0 = std::clamp(static_cast<int>(std::floor(sxf)), 0, up.width - 1);
            const int x1 = std::min(x0 + 1, up.width - 1);
            const double wx = std::clamp(sxf - x0, 0.0, 1.0);
            for (int c = 0; c < ch; ++c) {
                const double top = up.row(y0)[x0 * ch + c] * (1 - wx) + up.row(y0)[x1 * ch + c] * wx;
                const double bottom = up.row(y1)[x0 * ch + c] * (1 - wx) + up.row(y1)[x1 * ch + c] * wx;
                dst[x * ch + c] = static_cast<uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return out;
}

Image grey(const Image& picture) {
    if (picture.empty())
        return {};
    if (picture.format == PixelFormat::Grey8)
        return picture;
    Image out = Image::make(picture.width, picture.height, PixelFormat::Grey8);
    out.orientation = picture.orientation;
    for (int y = 0; y < picture.height; ++y)
        greyRow(picture.row(y), out.row(y), picture.width);
    return out;
}

Image drawGrey(const Image& picture, int width, int height, int bytesPerRow, double originX, double originY,
               double drawWidth, double drawHeight) {
    Image out;
    if (width <= 0 || height <= 0 || bytesPerRow < width || static_cast<int64_t>(bytesPerRow) * height > kMaxPixels)
        return out;
    out.width = width;
    out.height = height;
    out.format = PixelFormat::Grey8;
    out.bytesPerRow = bytesPerRow;
    out.pixels.assign(static_cast<size_t>(bytesPerRow) * height, 0);
    if (picture.empty() || !(drawWidth > 0) || !(drawHeight > 0))
        return out;
    const Mapping m = mappingFor(picture);
    if (originX == 0 && originY == 0 && drawWidth == picture.displayWidth() && drawHeight == picture.displayHeight() &&
        width <= picture.displayWidth() && height <= picture.displayHeight()) {
        // The common case (a camera crop at full size): every canvas pixel is one
        // displayed pixel, reached by fixed steps through the stored bytes.
        if (picture.format == PixelFormat::Grey8)
            drawUpright<1>(picture, m, out);
        else
            drawUpright<4>(picture, m, out);
        return out;
    }
    if (picture.format != PixelFormat::Grey8)
        return drawGrey(grey(picture), width, height, bytesPerRow, originX, originY, drawWidth, drawHeight);
    const int dw = picture.displayWidth(), dh = picture.displayHeight();
    const double fx = dw / drawWidth, fy = dh / drawHeight;
    // The mapping is linear, so a displayed pixel's byte offset splits into a part that
    // depends on its column and one that depends on its row, each computed once.
    const int64_t ch = picture.channels();
    const int64_t base = static_cast<int64_t>(m.cy) * picture.bytesPerRow + m.cx * ch;
    constexpr int64_t kOutside = INT64_MIN;
    std::vector<int64_t> columnOffset(width, kOutside);
    for (int x = 0; x < width; ++x) {
        const double d = (x + 0.5 - originX) * fx;
        if (d >= 0 && d < dw) {
            const int dx = static_cast<int>(d);
            columnOffset[x] = static_cast<int64_t>(m.ay) * dx * picture.bytesPerRow + m.ax * dx * ch;
        }
    }
    std::vector<int64_t> rowOffset(height, kOutside);
    for (int y = 0; y < height; ++y) {
        const double d = (y + 0.5 - originY) * fy;
        if (d >= 0 && d < dh) {
            const int dy = static_cast<int>(d);
            rowOffset[y] = base + static_cast<int64_t>(m.by) * dy * picture.bytesPerRow + m.bx * dy * ch;
        }
    }
    // Bands of 16 canvas rows, walked column by column: for a turned picture the band's
    // pixels in one column are neighbours in one stored row, so each cache line is read once.
    const uint8_t* src = picture.pixels.data();
    constexpr int kBand = 16;
    for (int y0 = 0; y0 < height; y0 += kBand) {
        const int y1 = std::min(height, y0 + kBand);
        for (int x = 0; x < width; ++x) {
            if (columnOffset[x] == kOutside)
                continue;
            for (int y = y0; y < y1; ++y) {
                if (rowOffset[y] == kOutside)
                    continue;
                out.row(y)[x] = src[rowOffset[y] + columnOffset[x]];
            }
        }
    }
    return out;
}

} // namespace imaging
} // namespace morvane
