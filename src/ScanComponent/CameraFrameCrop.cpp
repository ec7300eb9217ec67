#include "ScanComponent/CameraFrameCrop.h"

#include <algorithm>

namespace morvane {

RectF CameraFrameCrop::cropRect(double viewWidth, double viewHeight) {
    return RectF{(960.0 - viewHeight) / 3.0, (720.0 - viewWidth) / 3.0, viewHeight, viewWidth};
}

Image CameraFrameCrop::prepare(const CameraFrame& frame, double viewWidth, double viewHeight) {
    if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerRow < frame.width * 4 ||
        frame.bgra.size() < static_cast<size_t>(frame.bytesPerRow) * frame.height)
        return {};
    // Only the viewed part is copied out of the frame.
    Image picture = imaging::crop(frame.bgra.data(), frame.width, frame.height, frame.bytesPerRow, PixelFormat::BGRA32,
                                  cropRect(viewWidth, viewHeight));
    // The alpha byte is not part of the picture.
    for (size_t i = 3; i < picture.pixels.size(); i += 4)
        picture.pixels[i] = 255;
    picture.orientation = Orientation::Right;
    return picture;
}

CameraFrame CameraFrameCrop::frameFromImage(const Image& picture) {
    Image bgra = imaging::upright(picture);
    if (bgra.format != PixelFormat::BGRA32 && !bgra.empty()) {
        Image c = Image::make(bgra.width, bgra.height, PixelFormat::BGRA32, 255);
        for (int y = 0; y < bgra.height; ++y)
            for (int x = 0; x < bgra.width; ++x)
                std::fill_n(c.row(y) + x * 4, 3, bgra.row(y)[x]);
        bgra = std::move(c);
    }
    if (bgra.width != kFrameWidth || bgra.height != kFrameHeight)
        bgra = imaging::scale(bgra, kFrameWidth, kFrameHeight, true);
    CameraFrame frame;
    if (bgra.empty())
        return frame;
    frame.width = bgra.width;
    frame.height = bgra.height;
    frame.bytesPerRow = bgra.bytesPerRow;
    frame.bgra = std::move(bgra.pixels);
    return frame;
}

} // namespace morvane
