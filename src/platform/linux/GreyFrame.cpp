/*
 * Turns a grey picture into a 640×480 BGRA frame: it scales the picture first when its size
 * differs, then writes each grey value into the blue, green and red bytes with full alpha.
 */
#include "platform/linux/GreyFrame.h"

namespace morvane {

CameraFrame frameFromGrey(const Image& picture) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    Image scaled;
    const Image* grey = &picture;
    // `scaled` is filled only when needed; `grey` points at whichever picture supplies the rows.
    if (picture.width != kWidth || picture.height != kHeight) {
        scaled = imaging::scale(picture, kWidth, kHeight, true);
        grey = &scaled;
    }
    CameraFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.bytesPerRow = kWidth * 4;
    frame.bgra.resize(size_t(frame.bytesPerRow) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* src = grey->row(y);
        // Each row holds 640 × 4 = 2560 bytes, so row y starts at y × 2560.
        uint8_t* dst = frame.bgra.data() + size_t(y) * frame.bytesPerRow;
        for (int x = 0; x < kWidth; ++x, dst += 4) {
            dst[0] = dst[1] = dst[2] = src[x];
            dst[3] = 255;
        }
    }
    return frame;
}

} // namespace morvane
