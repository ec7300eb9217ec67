/*
 * Derives how an inner size splits into Reed-Solomon codewords, the field parameters of each
 * symbol size, and the corner H glyph as it appears in each turn.
 */
#include "ScanComponent/hcode/HcodeLayout.h"

namespace morvane::hcode {

std::optional<Capacity> capacityFor(int w, int h) {
    if (w < kMinInner || h < kMinInner || w > kMaxInner || h > kMaxInner || w % 2 == 0 || h % 2 == 0)
        return std::nullopt;
    Capacity cap;
    const int area = w * h;
    // The 25 subtracted modules are the 5 x 5 corner block that isDataModule excludes. Example 13
    // x 13: c = 144, 6-bit symbols, 24 codewords, 6 parity, 18 data, padding 63 - 24 = 39.
    const int c = area - 25;
    cap.dataModules = c;
    if (area < 403) {
        cap.symbolBits = 6;
        cap.codewords = c / 6;
    } else if (c <= 888) {
        cap.symbolBits = 7;
        cap.codewords = c / 7;
    } else if (area < 2065) {
        cap.symbolBits = 8;
        cap.codewords = c / 8;
    } else {
        cap.symbolBits = 8;
        // Any area reaching this branch gives at least 255 codewords, so blocks is at least 2.
        // Example 51 x 51: c = 2576, 322 codewords, 2 blocks of 161 with 40 parity each.
        cap.blocks = (c / 8) / 200 + 1;
        cap.codewords = (c / 8) / cap.blocks;
        cap.parity = (c / 8 / 4) / cap.blocks;
    }
    // Only the three single-block branches arrive here with blocks 1, and they give a quarter of
    // the codewords to parity.
    if (cap.blocks == 1)
        cap.parity = cap.codewords >> 2;
    cap.dataCodewords = cap.codewords - cap.parity;
    cap.padding = (1 << cap.symbolBits) - 1 - cap.codewords;
    return cap;
}

RsParameters rsParametersFor(int symbolBits) {
    switch (symbolBits) {
    case 6:
        return {67, 1, 1}; // x^6 + x + 1
    case 7:
        return {137, 1, 1}; // x^7 + x^3 + 1
    default:
        return {391, 112, 11}; // x^8 + x^7 + x^2 + x + 1
    }
}

const std::array<const char*, 6>& cornerGlyph(Corner corner) {
    // The H of the top-left corner, seen in each corner after the code was turned.
    static const std::array<const char*, 6> topLeft = {"#...#.", "#...#.", "#####.", "#...#.", "#...#.", "......"};
    static const std::array<const char*, 6> topRight = {".#####", "...#..", "...#..", "...#..", ".#####", "......"};
    static const std::array<const char*, 6> bottomRight = {"......", ".#...#", ".#...#", ".#####", ".#...#", ".#...#"};
    static const std::array<const char*, 6> bottomLeft = {"......", "#####.", "..#...", "..#...", "..#...", "#####."};
    switch (corner) {
    case Corner::TopLeft:
        return topLeft;
    case Corner::TopRight:
        return topRight;
    case Corner::BottomRight:
        return bottomRight;
    default:
        return bottomLeft;
    }
}

} // namespace morvane::hcode
