#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// How a picture is meant to be shown, in the numbering of the EXIF orientation tag.
// Right: the stored pixels are shown turned 90° clockwise (a landscape camera crop that
// reads upright in portrait).
enum class Orientation {
    Up = 1,
    UpMirrored = 2,
    Down = 3,
    DownMirrored = 4,
    LeftMirrored = 5,
    Right = 6,
    RightMirrored = 7,
    Left = 8,
};

enum class PixelFormat { Grey8 = 1, BGRA32 = 4 };

// A picture in memory: stored pixels, row by row, plus the orientation it is shown in.
struct Image {
    int width = 0; // stored pixels
    int height = 0;
    PixelFormat format = PixelFormat::BGRA32;
    int bytesPerRow = 0;
    std::vector<uint8_t> pixels;
    Orientation orientation = Orientation::Up;

    static Image make(int width, int height, PixelFormat format, uint8_t fill = 0);
    bool empty() const { return width <= 0 || height <= 0; }
    int channels() const { return static_cast<int>(format); }
    bool turned() const; // shown with width and height swapped
    int displayWidth() const { return turned() ? height : width; }
    int displayHeight() const { return turned() ? width : height; }
    uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * bytesPerRow; }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * bytesPerRow; }
};

struct RectF {
    double x = 0, y = 0, width = 0, height = 0;
};

// A file or buffer read as a picture, or the reason it could not be.
struct ImageLoad {
    std::optional<Image> image;
    std::string error;
    explicit operator bool() const { return image.has_value(); }
};

namespace imaging {

// Pictures larger than this are refused before any pixel memory is taken.
constexpr int64_t kMaxPixels = 50'000'000;

// PNG or JPEG. A JPEG's EXIF orientation is applied, so the picture comes back upright
// (orientation Up). Grey files give Grey8, everything else BGRA32.
ImageLoad decode(const std::string& bytes);
ImageLoad readFile(const std::filesystem::path& path);

// The EXIF orientation stored in a JPEG (Up when there is none or it is unreadable).
Orientation jpegOrientation(const std::string& bytes);

// The picture drawn upright: its orientation applied to the pixels.
Image upright(const Image& picture);

// The part of the stored pixels inside `rect`, widened to whole pixels and clipped to
// the picture; the orientation tag is kept. Empty when nothing is left.
Image crop(const Image& picture, const RectF& rect);
// The same from pixels held elsewhere (rows of bytesPerRow bytes): only the part inside
// `rect` is copied. The result is tagged Up.
Image crop(const uint8_t* pixels, int width, int height, int bytesPerRow, PixelFormat format, const RectF& rect);

// The picture drawn upright into a new bitmap of exactly width × height pixels, the
// same pixel format, with bilinear interpolation or nearest-neighbour sampling.
Image scale(const Image& picture, int width, int height, bool interpolate);

// An 8-bit grey copy of the stored pixels (orientation tag kept).
Image grey(const Image& picture);

// Draws the picture upright into a grey canvas of width × height pixels with rows of
// bytesPerRow bytes, at (originX, originY) with size drawWidth × drawHeight, without
// interpolation. Canvas pixels the picture does not cover stay 0.
Image drawGrey(const Image& picture, int width, int height, int bytesPerRow, double originX, double originY,
               double drawWidth, double drawHeight);

// Encoded pictures of the upright pixels. JPEG quality runs from 0 (the lowest the
// encoder offers) to 100. Empty on failure.
std::string encodeJpeg(const Image& picture, int quality);
std::string encodePng(const Image& picture);

} // namespace imaging
} // namespace morvane
