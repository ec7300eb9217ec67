#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace morvane::hcode {

// Size limits of the inner area (the matrix without its outer ring).
constexpr int kMinInner = 13;
constexpr int kMaxInner = 400;
// The largest module matrix, ring included.
constexpr int kMaxMatrix = kMaxInner + 2;

// How the data modules of an inner size w x h are cut into Reed-Solomon codewords.
struct Capacity {
    int symbolBits = 0;    // 6, 7 or 8
    int blocks = 1;        // interleaved blocks (8-bit codes only)
    int codewords = 0;     // per block
    int parity = 0;        // per block
    int dataCodewords = 0; // per block
    int padding = 0;       // shortened symbols per block
    int dataModules = 0;   // w * h - 25

    int dataBitsPerBlock() const { return dataCodewords * symbolBits; }
    int dataBits() const { return dataBitsPerBlock() * blocks; }
};

// The capacity of an inner size, or nothing when the size is outside the limits (each
// side odd, more than 12 and at most 400).
std::optional<Capacity> capacityFor(int innerWidth, int innerHeight);

// The Reed-Solomon parameters of a symbol size: field polynomial, first root, primitive.
struct RsParameters {
    int fieldPoly, firstRoot, primitive;
};
RsParameters rsParametersFor(int symbolBits);

// The four corner blocks (6 x 6 modules), in the order orientation tries them.
enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };
// Row r of a corner's glyph, '#' for a set module.
const std::array<const char*, 6>& cornerGlyph(Corner corner);

// Whether a matrix module (ring included) belongs to the data area.
inline bool isDataModule(int row, int col, int matrixWidth, int matrixHeight) {
    if (row <= 0 || col <= 0 || row >= matrixHeight - 1 || col >= matrixWidth - 1)
        return false;
    return !(row <= 5 && col <= 5);
}

// Visits the data modules of a matrix in reading order: bands of three rows from the top,
// column by column from the left within a band, top to bottom within a column.
template <typename Visit> void forEachDataModule(int matrixWidth, int matrixHeight, Visit&& visit) {
    for (int band = 1; band < matrixHeight - 1; band += 3) {
        const int bandEnd = band + 3 < matrixHeight - 1 ? band + 3 : matrixHeight - 1;
        for (int col = 1; col < matrixWidth - 1; ++col)
            for (int row = band; row < bandEnd; ++row)
                if (!(row <= 5 && col <= 5))
                    visit(row, col);
    }
}

} // namespace morvane::hcode
