/*
 * Turns a grey plane into a plane of dark pixels. binarize smooths into `smooth` and samples 16
 * points per 16 x 16 block. Each block's (min + max) / 2 becomes the threshold at its centre, and
 * these are interpolated into `threshold`. A pixel is dark when its smoothed value plus an offset,
 * derived from the mean of all samples, stays below the threshold there. The smooth, threshold and
 * binary planes must each be at least the grey plane's size.
 */
#include "ScanComponent/hcode/Binarizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace morvane::hcode {
namespace {

constexpr int kBlock = 16;
// Block centres are stored with a fixed row stride of 64. Blocks beyond 64 per side (1024 pixels)
// are never sampled, so their threshold stays 0 and their pixels stay background.
constexpr int kMaxBlocks = 64 * 64;

// The 3 x 3 binomial kernel as two passes of 1 2 1 (the same integer sum), rows kept in
// a ring of three horizontal sums. Border pixels are copied.
void smoothImage(const Plane& in, const Plane& out) {
    const int w = in.width, h = in.height;
    if (w < 3 || h < 3) {
        for (int y = 0; y < h; ++y)
            std::memcpy(out.row(y), in.row(y), static_cast<size_t>(w));
        return;
    }
    // Each horizontal sum is at most 4 x 255 = 1020, so it fits 16 bits.
    std::vector<uint16_t> sums(static_cast<size_t>(3) * w);
    auto horizontal = [&](int y) {
        uint16_t* s = sums.data() + static_cast<size_t>(y % 3) * w;
        const uint8_t* p = in.row(y);
        for (int x = 1; x < w - 1; ++x)
            s[x] = static_cast<uint16_t>(p[x - 1] + 2 * p[x] + p[x + 1]);
    };
    std::memcpy(out.row(0), in.row(0), static_cast<size_t>(w));
    std::memcpy(out.row(h - 1), in.row(h - 1), static_cast<size_t>(w));
    horizontal(0);
    horizontal(1);
    for (int y = 1; y < h - 1; ++y) {
        // Slot (y + 1) % 3 held row y - 2, which no later row needs.
        horizontal(y + 1);
        const uint16_t* a = sums.data() + static_cast<size_t>((y - 1) % 3) * w;
        const uint16_t* b = sums.data() + static_cast<size_t>(y % 3) * w;
        const uint16_t* c = sums.data() + static_cast<size_t>((y + 1) % 3) * w;
        uint8_t* q = out.row(y);
        const uint8_t* p = in.row(y);
        q[0] = p[0];
        q[w - 1] = p[w - 1];
        // A flat area of 100 gives horizontal sums of 400 and 400 + 800 + 400 = 1600, and 1600 >>
        // 4 = 100.
        for (int x = 1; x < w - 1; ++x)
            q[x] = static_cast<uint8_t>((a[x] + 2 * b[x] + c[x]) >> 4);
    }
}

// Fills row[lo+1 .. lo+15] by repeated halving of the 16-pixel span: the middle first,
// then the middles of the halves, and so on.
void halve(uint8_t* row, int lo) {
    // Steps run 8, 4, 2, 1, so both neighbours are always already set. Averages round up: 10 and
    // 13 give 12.
    for (int step = kBlock / 2; step >= 1; step /= 2)
        for (int x = lo + step; x < lo + kBlock; x += 2 * step)
            row[x] = static_cast<uint8_t>((row[x - step] + row[x + step] + 1) / 2);
}

} // namespace

// Mean 25 gives 2, mean 60 gives 4, and mean 100 gives 7, meeting the cap above 100.
int thresholdOffset(int m) {
    if (m <= 14)
        return 0;
    if (m <= 24)
        return 1;
    if (m <= 100)
        return (m - 25) / 15 + 2;
    return 7;
}

void binarize(const Plane& grey, const Plane& smooth, const Plane& threshold, const Plane& binary, bool invert) {
    const int w = grey.width, h = grey.height;
    smoothImage(grey, smooth);

    const int nbx = std::min(w / kBlock, 64), nby = std::min(h / kBlock, 64);
    std::array<uint8_t, kMaxBlocks> centre{};
    long sum = 0, samples = 0;
    std::array<int, 256> histogram{};
    for (int by = 0; by < nby; ++by)
        for (int bx = 0; bx < nbx; ++bx) {
            int lo = 255, hi = 0;
            for (int j = 0; j < 4; ++j) {
                // The samples sit at offsets 2, 6, 10 and 14 in each direction within the block.
                const uint8_t* r = smooth.row(by * kBlock + 2 + 4 * j) + bx * kBlock + 2;
                for (int i = 0; i < 4; ++i) {
                    const int v = r[4 * i];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    ++histogram[v];
                }
            }
            centre[by * 64 + bx] = static_cast<uint8_t>((lo + hi) / 2);
        }
    for (int v = 0; v < 256; ++v) {
        sum += static_cast<long>(v) * histogram[v];
        samples += histogram[v];
    }
    // A plane smaller than one block has no samples, so the offset is 0.
    const int offset = thresholdOffset(samples ? static_cast<int>(sum / samples) : 0);

    for (int y = 0; y < h; ++y)
        std::memset(threshold.row(y), 0, static_cast<size_t>(w));
    // Interpolate inside each cell of four block centres: down the two side columns in
    // sixteenths, then across each row by halving.
    for (int by = 0; by + 1 < nby; ++by)
        for (int bx = 0; bx + 1 < nbx; ++bx) {
            const int a = centre[by * 64 + bx], b = centre[by * 64 + bx + 1];
            const int c = centre[(by + 1) * 64 + bx], d = centre[(by + 1) * 64 + bx + 1];
            const int cx = bx * kBlock + kBlock / 2, cy = by * kBlock + kBlock / 2;
            for (int k = 0; k <= kBlock; ++k) {
                uint8_t* row = threshold.row(cy + k);
                // This is rounded linear interpolation in sixteenths. At k = 16 it gives exactly c
                // or d, so neighbouring cells write equal values on their shared rows and columns.
                row[cx] = static_cast<uint8_t>((a * 16 + 8 + (c - a) * k) / 16);
                row[cx + kBlock] = static_cast<uint8_t>((b * 16 + 8 + (d - b) * k) / 16);
                halve(row, cx);
            }
        }

    for (int y = 0; y < h; ++y) {
        uint8_t* out = binary.row(y);
        // The first and last 8 rows are background whatever their pixels.
        if (y < 8 || y >= h - 8) {
            std::memset(out, 0, static_cast<size_t>(w));
            continue;
        }
        const uint8_t* p = smooth.row(y);
        const uint8_t* t = threshold.row(y);
        if (invert) {
            for (int x = 0; x < w; ++x)
                out[x] = static_cast<uint8_t>(p[x] + offset - 4) < t[x];
        } else {
            for (int x = 0; x < w; ++x)
                out[x] = p[x] + offset < t[x];
        }
    }
}

} // namespace morvane::hcode
