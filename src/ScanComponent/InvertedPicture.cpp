// Light-on-dark pictures turned dark-on-light.
#include "ScanComponent/InvertedPicture.h"

namespace morvane {

Image invertedPicture(Image picture) {
    // Grey8 has one byte per pixel. Every other format is taken as four bytes, and only the first
    // three are inverted, so the fourth (alpha) is kept. A value of 200 becomes 55.
    const int channels = picture.format == PixelFormat::Grey8 ? 1 : 4;
    const int colours = channels == 1 ? 1 : 3;
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = picture.row(y);
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < colours; ++c)
                row[x * channels + c] = static_cast<uint8_t>(255 - row[x * channels + c]);
    }
    return picture;
}

} // namespace morvane
