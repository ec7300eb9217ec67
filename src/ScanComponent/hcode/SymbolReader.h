#pragma once
#include "ScanComponent/hcode/HcodeLog.h"
#include "ScanComponent/hcode/ModuleMatrix.h"

#include <optional>
#include <string>

namespace morvane::hcode {

// The second half of decoding: a sampled module matrix (ring included) to its text.
// Finds the orientation by the corner glyphs, reads the data area, corrects each block
// and converts the bits to text. Failures add their message to the log.
class SymbolReader {
public:
    // The number of modules of a corner block equal to that corner's glyph (0 to 36).
    static int cornerScore(const ModuleMatrix& m, int corner);
    // The text, at most maxLength bytes, or nothing.
    static std::optional<std::string> read(const ModuleMatrix& matrix, HcodeLog& log, size_t maxLength);
};

} // namespace morvane::hcode
