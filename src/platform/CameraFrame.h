#pragma once
#include <cstdint>
#include <vector>

namespace morvane {

// One camera frame as the camera delivers it: BGRA pixels, rows of bytesPerRow bytes.
struct CameraFrame {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<uint8_t> bgra;
};

} // namespace morvane
