#pragma once
#include "platform/CameraFrame.h"
#include "platform/Imaging.h"

#include <cstdint>
#include <string>

namespace morvane::test {

// A synthetic poster: a grey gradient under random rectangles and discs of many shades,
// the same for the same seed.
Image texturedPicture(uint32_t seed, int width = 240, int height = 320);

// How a person shows a picture to the camera in image-recognition mode.
struct Showing {
    double size = 0.8;  // share of the portrait view's width the picture takes
    double degrees = 0; // turned counter-clockwise
    double light = 0;   // -1 black .. 0 as it is .. 1 white
};

// The camera frame (640 × 480, as the sensor delivers it) in which the picture reads
// upright on the portrait screen, on white paper, shown that way.
CameraFrame frameShowingUpright(const Image& picture, const Showing& showing);
// The small grey JPEG the client sends for that frame.
std::string recognitionQuery(const Image& picture, const Showing& showing);

} // namespace morvane::test
