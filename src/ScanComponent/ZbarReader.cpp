#include "ScanComponent/ZbarReader.h"

#include "ScanComponent/DecoderModule.h"

#include <algorithm>

namespace morvane {

namespace {
void keepDigits(void* context, const char* text, size_t length, const float*, int) {
    *static_cast<std::optional<std::string>*>(context) = std::string(text, length);
}
} // namespace

std::optional<std::string> ZbarReader::read(const Image& picture) {
    return scan(picture).digits;
}

ZbarReader::Scan ZbarReader::scan(const Image& picture) {
    Scan out;
    const MorvaneDecoders* decoders = decoderModule();
    if (!decoders || picture.empty())
        return out;
    const Image grey = imaging::grey(picture);
    // zbar wants packed rows of exactly width bytes.
    std::vector<uint8_t> packed;
    const uint8_t* y800 = grey.pixels.data();
    if (grey.bytesPerRow != grey.width) {
        packed.resize(static_cast<size_t>(grey.width) * grey.height);
        for (int y = 0; y < grey.height; ++y)
            std::copy(grey.row(y), grey.row(y) + grey.width, packed.begin() + static_cast<ptrdiff_t>(y) * grey.width);
        y800 = packed.data();
    }
    const MorvaneGrey view{y800, grey.width, grey.height, grey.width};
    out.symbols = decoders->scanEan(&view, keepDigits, &out.digits);
    return out;
}

} // namespace morvane
