#pragma once
#include <string>
#include <vector>

namespace morvane {

struct ResultPoint {
    float x = 0;
    float y = 0;
    bool operator==(const ResultPoint&) const = default;
};

// One decode outcome: the text and the result points the reader reported, in order, and
// the code's format (CodeFormats' names; empty where no reader said).
struct TwoDDecoderResult {
    std::string text;
    std::vector<ResultPoint> points;
    std::string format;
};

} // namespace morvane
