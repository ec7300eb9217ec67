#pragma once
#include "ScanComponent/hcode/Binarizer.h"

#include <vector>

namespace morvane::hcode {

// A box of pixels, both ends included.
struct Box {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

struct Component {
    Box box;
    int pixels = 0;
};

// At most this many components exist at a time.
constexpr int kMaxComponents = 4000;

// The 8-connected components of the dark pixels (4-connected without `diagonal`),
// labelled by runs, in table-entry order. Empty when more than kMaxComponents would be
// needed at once.
std::vector<Component> findComponents(const Plane& binary, bool diagonal = true);

// The code candidates among the components: module dots give the module size, dots and
// dense blobs grow into clusters, and clusters of a plausible size and shape are kept
// (at most 8, the squarest first). moduleSize is 0 when there are fewer than 3 dots.
struct Candidates {
    int moduleSize = 0;
    std::vector<Box> boxes;
};
Candidates findCandidates(const std::vector<Component>& components);

} // namespace morvane::hcode
