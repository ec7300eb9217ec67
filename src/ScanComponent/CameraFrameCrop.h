#pragma once
#include "platform/CameraFrame.h"
#include "platform/Imaging.h"

namespace morvane {

// How the camera screen prepares a frame for the scan engine.
class CameraFrameCrop {
public:
    static constexpr int kFrameWidth = 640;
    static constexpr int kFrameHeight = 480;

    // The rectangle of the landscape frame that the portrait view of viewWidth ×
    // viewHeight points shows: origin ((960 − H) / 3, (720 − W) / 3), size H × W
    // (a 320 × 480 view gives (160, 133.3) and 480 × 320).
    static RectF cropRect(double viewWidth, double viewHeight);

    // The frame's pixels read as an opaque 32-bit picture, cropped to cropRect (clipped
    // to the frame) and tagged to show turned 90° clockwise, so it reads upright in portrait.
    static Image prepare(const CameraFrame& frame, double viewWidth = 320, double viewHeight = 480);

    // A picture that is a whole camera frame: drawn upright as BGRA, and scaled to 640 × 480
    // when it has any other size.
    static CameraFrame frameFromImage(const Image& picture);

    // A still picture shown to the camera: a white 640 × 480 frame with the picture drawn
    // upright and centred in the part that the camera screen crops, shrunk to fit it
    // (aspect kept) when it is larger, so that the crop holds all of it.
    static CameraFrame frameShowing(const Image& picture);
};

} // namespace morvane
