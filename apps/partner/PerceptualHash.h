#pragma once
#include "platform/Imaging.h"

#include <cstdint>

namespace morvane::partner {

// A 64-bit perceptual hash of a picture's grey thumbnail: the picture is cut to what
// stands out from a plain border around it, shrunk to 32 × 32 by area averaging, and
// each of the 8 × 8 lowest frequencies of its cosine transform gives one bit (above or
// below their median). Brightness and contrast changes, JPEG blocking and small shifts
// move few bits; a different picture differs in about half of them.
class PerceptualHash {
public:
    static constexpr int kThumbSide = 32;
    static constexpr int kLowSide = 8;

    // The hash of a picture (any format; drawn upright and grey first). 0 for an empty one.
    static uint64_t of(const Image& picture);
    // The number of differing bits.
    static int distance(uint64_t a, uint64_t b);

    // Where a grey picture lies inside plain paper around it, to a fraction of a pixel
    // (the whole picture when there is no paper, or when what stands out is too small to
    // be the picture).
    static RectF pictureRect(const Image& grey);
    // The part inside pictureRect, to whole pixels.
    static Image trimmed(const Image& grey);
    // A grey picture turned by `degrees` (counter-clockwise) on a canvas large enough to
    // hold it, the corners filled with `fill`.
    static Image rotated(const Image& grey, double degrees, uint8_t fill);
    // The middle part of a grey picture, `fraction` of its width and height.
    static Image centre(const Image& grey, double fraction);
    // An upright grey copy of any picture.
    static Image greyUpright(const Image& picture);
};

} // namespace morvane::partner
