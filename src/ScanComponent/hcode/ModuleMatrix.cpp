/*
 * Rotates module matrices by quarter and half turns. Each rotation builds a new matrix, with
 * swapped or equal dimensions, and reads every output module from its source position.
 */
#include "ScanComponent/hcode/ModuleMatrix.h"

namespace morvane::hcode {

ModuleMatrix turnedClockwise(const ModuleMatrix& m) {
    ModuleMatrix out(m.height, m.width);
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c)
            out.set(r, c, m.at(m.height - 1 - c, r));
    return out;
}

ModuleMatrix turnedAnticlockwise(const ModuleMatrix& m) {
    ModuleMatrix out(m.height, m.width);
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c)
            out.set(r, c, m.at(c, m.width - 1 - r));
    return out;
}

ModuleMatrix turnedHalf(const ModuleMatrix& m) {
    ModuleMatrix out(m.width, m.height);
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c)
            out.set(r, c, m.at(m.height - 1 - r, m.width - 1 - c));
    return out;
}

} // namespace morvane::hcode
