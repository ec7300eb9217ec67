/*
 * Turns text into an H-code module matrix, and a matrix into a grey picture. encode picks the text
 * mode, either forced or the one with the fewest bits. When no size is given it also picks the
 * smallest square whose capacity holds the bits, then hands the bits to encodeBits. encodeBits
 * pads the bits, splits them into Reed-Solomon blocks, whitens every codeword and lays the symbols
 * out in module reading order. It then draws the ring and the corner glyph and fills the data
 * modules. render works on any finished matrix and only scales it.
 */
#include "ScanComponent/hcode/HcodeWriter.h"

#include "ScanComponent/hcode/HcodeLayout.h"
#include "ScanComponent/hcode/ReedSolomon.h"
#include "ScanComponent/hcode/Whitening.h"

namespace morvane::hcode {
namespace {

// The ring: alternating modules along every side, set at each corner (the sides are
// odd), which the reader counts to find the rows and columns; the H glyph in the
// top-left corner block.
void drawFrame(ModuleMatrix& m) {
    // Both sides have odd length, so index 0 and the last index are both even, and every corner
    // module comes out set from either loop.
    for (int c = 0; c < m.width; ++c) {
        m.set(0, c, c % 2 == 0);
        m.set(m.height - 1, c, c % 2 == 0);
    }
    for (int r = 0; r < m.height; ++r) {
        m.set(r, 0, r % 2 == 0);
        m.set(r, m.width - 1, r % 2 == 0);
    }
    const auto& glyph = cornerGlyph(Corner::TopLeft);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            m.set(r, c, glyph[r][c] == '#');
}

} // namespace

std::optional<ModuleMatrix> HcodeWriter::encode(std::string_view text, const Options& options) {
    std::optional<Bits> bits;
    if (options.mode)
        bits = encodeText(text, *options.mode);
    else
        bits = encodeTextBest(text).second;
    if (!bits || bits->empty())
        return std::nullopt;

    int w = options.innerWidth, h = options.innerHeight;
    // Auto sizing runs only when both sizes are unset. It tries side, side + 2 and so on from
    // kMinInner, and the first square whose data capacity holds every bit wins; if none does, w
    // and h keep their given values.
    if (w <= 0 && h <= 0) {
        for (int side = kMinInner; side <= kMaxInner; side += 2) {
            auto c = capacityFor(side, side);
            if (c && c->dataBits() >= static_cast<int>(bits->size())) {
                w = h = side;
                break;
            }
        }
    }
    return encodeBits(std::move(*bits), w, h);
}

std::optional<ModuleMatrix> HcodeWriter::encodeBits(Bits input, int w, int h) {
    const auto cap = capacityFor(w, h);
    if (!cap || cap->dataBits() < static_cast<int>(input.size()))
        return std::nullopt;
    const Bits* bits = &input;
    // The stream is padded with zero bits up to the full data capacity; bits still points at
    // input, so the reads below see the padded stream.
    input.resize(static_cast<size_t>(cap->dataBits()), 0);

    const auto params = rsParametersFor(cap->symbolBits);
    const ReedSolomon rs(cap->symbolBits, params.fieldPoly, params.firstRoot, params.primitive, cap->parity,
                         cap->padding);
    const auto whitening = whiteningTable(cap->symbolBits);
    if (!rs.valid())
        return std::nullopt;

    // Module bits in reading order; modules no codeword uses alternate.
    Bits modules(static_cast<size_t>(cap->dataModules));
    // The filler pattern is 0, 1, 0, 1 by position, and codeword bits overwrite only the positions
    // they own.
    for (size_t k = 0; k < modules.size(); ++k)
        modules[k] = k % 2;
    const size_t perBlock = static_cast<size_t>(cap->dataBitsPerBlock());
    for (int k = 0; k < cap->blocks; ++k) {
        std::vector<uint8_t> block(static_cast<size_t>(cap->codewords), 0);
        for (int i = 0; i < cap->dataCodewords; ++i)
            for (int b = 0; b < cap->symbolBits; ++b)
                block[i] = static_cast<uint8_t>((block[i] << 1) | (*bits)[k * perBlock + i * cap->symbolBits + b]);
        const auto parity = rs.encode(std::span<const uint8_t>(block.data(), cap->dataCodewords));
        std::copy(parity.begin(), parity.end(), block.begin() + cap->dataCodewords);
        for (int i = 0; i < cap->codewords; ++i) {
            const uint8_t v = block[i] ^ whitening[i];
            // With several blocks the codewords interleave in 8-module slots: codeword i of block
            // k starts at (i * blocks + k) * 8, so blocks 2, i 3, k 1 gives 56.
            const size_t first = cap->blocks == 1 ? static_cast<size_t>(i) * cap->symbolBits
                                                  : static_cast<size_t>(i * cap->blocks + k) * 8;
            for (int b = 0; b < cap->symbolBits; ++b)
                modules[first + b] = (v >> (cap->symbolBits - 1 - b)) & 1;
        }
    }

    ModuleMatrix m(w + 2, h + 2);
    drawFrame(m);
    size_t k = 0;
    // k walks the module bits in the order forEachDataModule visits the positions, so the layout
    // above maps straight onto the matrix.
    forEachDataModule(m.width, m.height, [&](int r, int c) { m.set(r, c, modules[k++]); });
    return m;
}

GreyImage HcodeWriter::render(const ModuleMatrix& matrix, int moduleSize, int quietModules) {
    GreyImage img;
    if (moduleSize <= 0 || quietModules < 0 || matrix.width <= 0 || matrix.height <= 0)
        return img;
    // A 21-module-wide matrix with moduleSize 3 and quietModules 4 becomes (21 + 8) * 3 = 87
    // pixels wide; the page starts white and only set modules are painted black.
    img.width = (matrix.width + 2 * quietModules) * moduleSize;
    img.height = (matrix.height + 2 * quietModules) * moduleSize;
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 255);
    for (int r = 0; r < matrix.height; ++r)
        for (int c = 0; c < matrix.width; ++c)
            if (matrix.at(r, c))
                for (int y = 0; y < moduleSize; ++y) {
                    uint8_t* row = &img.pixels[static_cast<size_t>((r + quietModules) * moduleSize + y) * img.width];
                    for (int x = 0; x < moduleSize; ++x)
                        row[(c + quietModules) * moduleSize + x] = 0;
                }
    return img;
}

} // namespace morvane::hcode
