#include "ScanComponent/hcode/Binarizer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace morvane::hcode {
namespace {

constexpr int kBlock = 16;
constexpr int kMaxBlocks = 64 * 64;

void smoothImage(const Plane& in, const Plane& out) {
    const int w = in.width, h = in.height, s = in.stride;
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = in.row(y);
        uint8_t* q = out.row(y);
        if (y == 0 || y == h - 1 || w < 3) {
            std::memcpy(q, p, static_cast<size_t>(w));
            continue;
        }
        q[0] = p[0];
        q[w - 1] = p[w - 1];
        for (int x = 1; x < w - 1; ++x) {
            const uint8_t* c = p + x;
            const int sum =
                c[-s - 1] + 2 * c[-s] + c[-s + 1] + 2 * c[-1] + 4 * c[0] + 2 * c[1] + c[s - 1] + 2 * c[s] + c[s + 1];
            q[x] = static_cast<uint8_t>(sum >> 4);
        }
    }
}

// Fills row[lo+1 .. hi-1] by repeated halving of the span.
void halve(uint8_t* row, int lo, int hi) {
    if (hi - lo <= 1)
        return;
    const int mid = (lo + hi) / 2;
    row[mid] = static_cast<uint8_t>((row[lo] + row[hi] + 1) / 2);
    halve(row, lo, mid);
    halve(row, mid, hi);
}

} // namespace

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
                row[cx] = static_cast<uint8_t>((a * 16 + 8 + (c - a) * k) / 16);
                row[cx + kBlock] = static_cast<uint8_t>((b * 16 + 8 + (d - b) * k) / 16);
                halve(row, cx, cx + kBlock);
            }
        }

    for (int y = 0; y < h; ++y) {
        uint8_t* out = binary.row(y);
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
