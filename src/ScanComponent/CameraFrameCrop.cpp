/*
 * Converts between landscape 640 × 480 camera frames and portrait pictures. prepare cuts the
 * viewed rectangle out of a live frame and tags it to turn upright. frameShowing and
 * frameFromImage go the other way, building frames from still pictures so those pictures can take
 * the same path. frameShowing places its picture inside cropRect of the default 320 × 480 view, so
 * the crop that prepare makes with default sizes holds all of it.
 */
#include "ScanComponent/CameraFrameCrop.h"

#include <algorithm>
#include <cmath>

namespace morvane {

RectF CameraFrameCrop::cropRect(double viewWidth, double viewHeight) {
    return RectF{(960.0 - viewHeight) / 3.0, (720.0 - viewWidth) / 3.0, viewHeight, viewWidth};
}

Image CameraFrameCrop::prepare(const CameraFrame& frame, double viewWidth, double viewHeight) {
    // A frame with no pixels, with rows shorter than width × 4 bytes, or with a buffer shorter
    // than bytesPerRow × height yields an empty Image.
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

namespace {

// The picture upright as opaque BGRA.
Image uprightBgra(const Image& picture) {
    Image bgra = imaging::upright(picture);
    // Byte x of each source row is written to the B, G and R bytes of pixel x, and alpha keeps the
    // 255 fill from Image::make.
    if (bgra.format != PixelFormat::BGRA32 && !bgra.empty()) {
        Image c = Image::make(bgra.width, bgra.height, PixelFormat::BGRA32, 255);
        for (int y = 0; y < bgra.height; ++y)
            for (int x = 0; x < bgra.width; ++x)
                std::fill_n(c.row(y) + x * 4, 3, bgra.row(y)[x]);
        bgra = std::move(c);
    }
    return bgra;
}

// The pixel buffer moves out of bgra into the frame, and an empty picture gives a default frame
// with no pixels.
CameraFrame frameOf(Image bgra) {
    CameraFrame frame;
    if (bgra.empty())
        return frame;
    frame.width = bgra.width;
    frame.height = bgra.height;
    frame.bytesPerRow = bgra.bytesPerRow;
    frame.bgra = std::move(bgra.pixels);
    return frame;
}

} // namespace

CameraFrame CameraFrameCrop::frameShowing(const Image& picture) {
    const Image bgra = uprightBgra(picture);
    if (bgra.empty())
        return {};
    // The whole pixels inside the crop of the standard view.
    const RectF crop = cropRect(320, 480);
    // Edges round inward to whole pixels, so the crop (160, 133.3, 480, 320) gives left 160, top
    // 134, right 640 and bottom 453, an area of 480 × 319.
    const int left = static_cast<int>(std::ceil(crop.x)), top = static_cast<int>(std::ceil(crop.y));
    const int right = std::min(kFrameWidth, static_cast<int>(std::floor(crop.x + crop.width)));
    const int bottom = std::min(kFrameHeight, static_cast<int>(std::floor(crop.y + crop.height)));
    // Larger pictures shrink to fit; smaller ones keep their size, as a code held at the
    // distance it was printed for.
    const double fit = std::min(
        {1.0, static_cast<double>(right - left) / bgra.width, static_cast<double>(bottom - top) / bgra.height});
    // Because fit is at most 1, a 960 × 638 picture gets fit 0.5 and becomes 480 × 319, and the
    // clamp keeps each side between 1 pixel and the area's side.
    const int width = std::clamp(static_cast<int>(std::lround(bgra.width * fit)), 1, right - left);
    const int height = std::clamp(static_cast<int>(std::lround(bgra.height * fit)), 1, bottom - top);
    const Image placed =
        width == bgra.width && height == bgra.height ? bgra : imaging::scale(bgra, width, height, true);
    Image whole = Image::make(kFrameWidth, kFrameHeight, PixelFormat::BGRA32, 255);
    if (placed.empty() || whole.empty())
        return {};
    // A 240 × 100 picture is centred at x0 = 160 + 120 = 280 and y0 = 134 + 109 = 243.
    const int x0 = left + (right - left - width) / 2, y0 = top + (bottom - top - height) / 2;
    for (int y = 0; y < height; ++y)
        std::copy(placed.row(y), placed.row(y) + static_cast<size_t>(width) * 4, whole.row(y0 + y) + x0 * 4);
    return frameOf(std::move(whole));
}

CameraFrame CameraFrameCrop::frameFromImage(const Image& picture) {
    Image bgra = uprightBgra(picture);
    if (bgra.width != kFrameWidth || bgra.height != kFrameHeight)
        bgra = imaging::scale(bgra, kFrameWidth, kFrameHeight, true);
    return frameOf(std::move(bgra));
}

} // namespace morvane
