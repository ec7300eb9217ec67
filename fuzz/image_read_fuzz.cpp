// libFuzzer target for picture reading: PNG and JPEG bytes, with a JPEG's EXIF
// orientation, give an upright picture whose buffer matches its size, or a reason.
#include "platform/Imaging.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    imaging::jpegOrientation(bytes);
    ImageLoad load = imaging::decode(bytes);
    if (!load) {
        if (load.error.empty())
            std::abort();
        return 0;
    }
    const Image& image = *load.image;
    if (image.width <= 0 || image.height <= 0 || image.orientation != Orientation::Up ||
        image.bytesPerRow < image.width * image.channels() ||
        image.pixels.size() < static_cast<size_t>(image.bytesPerRow) * image.height)
        std::abort();
    // A small grey copy touches every row.
    const Image small = imaging::scale(image, 17, 13, true);
    if (small.width != 17 || small.height != 13)
        std::abort();
    return 0;
}
