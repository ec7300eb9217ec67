/*
 * Turns a sampled module matrix, ring included, into text. cornerScore rates each 6×6 corner block
 * against that corner's glyph, and read turns the matrix so the best-matching corner becomes
 * corner 0. read then collects the data modules in layout order and takes the symbol size, block
 * count and Reed–Solomon parameters from the capacity of the inner area. Each block's codewords
 * are unwhitened, corrected, and their data bits appended before the text is decoded. Every
 * failure adds one log entry and returns nothing.
 */
#include "ScanComponent/hcode/SymbolReader.h"

#include "ScanComponent/hcode/HcodeLayout.h"
#include "ScanComponent/hcode/HcodeText.h"
#include "ScanComponent/hcode/ReedSolomon.h"
#include "ScanComponent/hcode/Whitening.h"

namespace morvane::hcode {

int SymbolReader::cornerScore(const ModuleMatrix& m, int corner) {
    if (m.width < 6 || m.height < 6)
        return 0;
    const auto& glyph = cornerGlyph(static_cast<Corner>(corner));
    // Corner 0 is top-left, 1 top-right, 2 bottom-right and 3 bottom-left; corners 2 and 3 take
    // the bottom six rows, and 1 and 2 the rightmost six columns.
    const int row0 = (corner == 2 || corner == 3) ? m.height - 6 : 0;
    const int col0 = (corner == 1 || corner == 2) ? m.width - 6 : 0;
    int equal = 0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            equal += (m.at(row0 + r, col0 + c) != 0) == (glyph[r][c] == '#');
    return equal;
}

std::optional<std::string> SymbolReader::read(const ModuleMatrix& input, HcodeLog& log, size_t maxLength) {
    if (input.width < 6 || input.height < 6 ||
        input.modules.size() != static_cast<size_t>(input.width) * input.height) {
        log.add(HcodeLog::kSizeError);
        return std::nullopt;
    }
    // Orientation: the best-matching corner, earlier corners winning ties.
    int best = 0, bestScore = -1;
    for (int corner = 0; corner < 4; ++corner) {
        const int score = cornerScore(input, corner);
        if (score > bestScore) {
            best = corner;
            bestScore = score;
        }
    }
    // At least 20 of the 36 modules must match; a score of 19 or less counts as no symbol found.
    if (bestScore <= 19) {
        log.add(HcodeLog::kSizeError);
        return std::nullopt;
    }
    // `turned` is declared out here so the turned copy outlives `m`, which may point at it.
    ModuleMatrix turned;
    const ModuleMatrix* m = &input;
    if (best == 1)
        m = &(turned = turnedAnticlockwise(input));
    else if (best == 2)
        m = &(turned = turnedHalf(input));
    else if (best == 3)
        m = &(turned = turnedClockwise(input));

    // The two subtracted modules are the ring, one on each side.
    auto cap = capacityFor(m->width - 2, m->height - 2);
    if (!cap) {
        log.add(HcodeLog::kSizeLimit);
        return std::nullopt;
    }

    Bits modules;
    modules.reserve(static_cast<size_t>(cap->dataModules));
    forEachDataModule(m->width, m->height, [&](int r, int c) { modules.push_back(m->at(r, c) ? 1 : 0); });

    const auto params = rsParametersFor(cap->symbolBits);
    const ReedSolomon rs(cap->symbolBits, params.fieldPoly, params.firstRoot, params.primitive, cap->parity,
                         cap->padding);
    const auto whitening = whiteningTable(cap->symbolBits);
    if (!rs.valid() || whitening.size() < static_cast<size_t>(cap->codewords)) {
        log.add(HcodeLog::kSizeLimit);
        return std::nullopt;
    }

    Bits data;
    data.reserve(static_cast<size_t>(cap->dataBits()));
    std::vector<uint8_t> block(static_cast<size_t>(cap->codewords));
    for (int k = 0; k < cap->blocks; ++k) {
        for (int i = 0; i < cap->codewords; ++i) {
            // One block: codewords follow one another; several: they alternate.
            const size_t first = cap->blocks == 1 ? static_cast<size_t>(i) * cap->symbolBits
                                                  : static_cast<size_t>(i * cap->blocks + k) * 8;
            uint8_t v = 0;
            for (int b = 0; b < cap->symbolBits; ++b)
                v = static_cast<uint8_t>((v << 1) | modules[first + b]);
            block[i] = v ^ whitening[i];
        }
        // A negative result means the block could not be corrected, and the whole read fails.
        if (rs.decode(block) < 0) {
            log.add(HcodeLog::kCorrectFailed);
            return std::nullopt;
        }
        // Only the data codewords are kept, most significant bit first, block after block; parity
        // is dropped.
        for (int i = 0; i < cap->dataCodewords; ++i)
            for (int b = cap->symbolBits - 1; b >= 0; --b)
                data.push_back((block[i] >> b) & 1);
    }
    return decodeText(data, maxLength);
}

} // namespace morvane::hcode
