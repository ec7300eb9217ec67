#pragma once
#include <string>
#include <vector>

namespace morvane {

struct ResultPoint {
    float x = 0;
    float y = 0;
    bool operator==(const ResultPoint&) const = default;
};

// One decode outcome: the text and the result points the reader reported, in order.
struct TwoDDecoderResult {
    std::string text;
    std::vector<ResultPoint> points;
};

} // namespace morvane
