#pragma once
#include "ScanComponent/hcode/HcodeText.h"
#include "ScanComponent/hcode/ModuleMatrix.h"

#include <optional>
#include <string_view>

namespace morvane::hcode {

// A grey picture, one byte per pixel (0 black, 255 white), rows without gaps.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Makes H-codes: text -> mode and count -> codewords -> Reed-Solomon parity ->
// whitening -> module matrix with its outer ring, the corner glyph and the 5 x 5 block.
class HcodeWriter {
public:
    struct Options {
        // Inner size (without the ring); 0 chooses the smallest odd square that holds the text.
        int innerWidth = 0;
        int innerHeight = 0;
        // Forces a text mode; nothing chooses the one with the fewest bits.
        std::optional<TextMode> mode;
    };

    // The module matrix (ring included), or nothing when the text does not fit the
    // given size or cannot be written in the forced mode.
    static std::optional<ModuleMatrix> encode(std::string_view text, const Options& options);
    static std::optional<ModuleMatrix> encode(std::string_view text) { return encode(text, Options{}); }

    // The matrix for a raw data bit stream (mode, count and characters already in it) at
    // a given inner size; nothing when the bits do not fit.
    static std::optional<ModuleMatrix> encodeBits(Bits bits, int innerWidth, int innerHeight);

    // The matrix as a picture: moduleSize pixels per module and a quiet zone of
    // quietModules modules on every side.
    static GreyImage render(const ModuleMatrix& matrix, int moduleSize, int quietModules = 4);
};

} // namespace morvane::hcode
