#pragma once
#include <cstdint>

namespace morvane::hcode {

// A grey image plane inside the work buffer: rows of `stride` bytes (the width raised to
// the next multiple of 4).
struct Plane {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    uint8_t* row(int y) const { return data + static_cast<long>(y) * stride; }
};

// Local-threshold binarisation: 3 x 3 binomial smoothing, (min + max) / 2 thresholds of
// 16 x 16 blocks interpolated between the block centres, and an offset from the mean
// grey value. `binary` gets 1 for a dark pixel; the first and last 8 rows are background,
// and so is everything outside the area spanned by the block centres.
void binarize(const Plane& grey, const Plane& smooth, const Plane& threshold, const Plane& binary, bool invert);

// The offset subtracted from the threshold for a mean grey value.
int thresholdOffset(int meanGrey);

} // namespace morvane::hcode
