// The barcode reader over zbar.
#include "ScanComponent/ZbarReader.h"

#include <zbar.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace morvane {

namespace {
struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* s) const { zbar::zbar_image_scanner_destroy(s); }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* i) const { zbar::zbar_image_destroy(i); }
};
} // namespace

std::optional<std::string> ZbarReader::read(const Image& picture) {
    return scan(picture).digits;
}

ZbarReader::Scan ZbarReader::scan(const Image& picture) {
    using namespace zbar;
    Scan out;
    if (picture.empty())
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

    std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    // Symbology 0 stands for all of them: everything off, then only EAN-13 and EAN-8 on.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_EAN13, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_EAN8, ZBAR_CFG_ENABLE, 1);
    // zbar treats UPC-E as a subset of EAN-13: it finds one whenever EAN-13 is on, and
    // UPC-E's own flag only decides whether it is reported as such. Off, a UPC-E comes
    // back expanded to 13 digits and typed EAN-13, a product number the barcode never
    // held. On, the same symbol is typed UPC-E and refused by the type check below: the
    // symbols found (and their count) stay the same, only the label changes.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_UPCE, ZBAR_CFG_ENABLE, 1);

    std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(grey.width), static_cast<unsigned>(grey.height));
    zbar_image_set_data(image.get(), y800, static_cast<unsigned long>(grey.width) * grey.height, nullptr);

    // Two barcodes in view are ambiguous: only a picture with exactly one is read.
    out.symbols = std::max(0, zbar_scan_image(scanner.get(), image.get()));
    if (out.symbols != 1)
        return out;
    const zbar_symbol_t* best = nullptr;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image.get()); s; s = zbar_symbol_next(s))
        if (!best || zbar_symbol_get_quality(s) > zbar_symbol_get_quality(best))
            best = s;
    if (!best)
        return out;
    switch (zbar_symbol_get_type(best)) {
    case ZBAR_EAN13:
    case ZBAR_EAN8:
    case ZBAR_ISBN10:
    case ZBAR_ISBN13:
        out.digits = std::string(zbar_symbol_get_data(best), zbar_symbol_get_data_length(best));
        break;
    default:
        break;
    }
    return out;
}

} // namespace morvane
