// The barcode reader over zbar.
#include "ScanComponent/ZbarReader.h"

#include "ScanComponent/CodeFormats.h"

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

// zbar's symbol type as a format name, empty for the types no linear reading accepts.
std::string formatName(zbar::zbar_symbol_type_t type) {
    using namespace zbar;
    switch (type) {
    case ZBAR_EAN13:
    case ZBAR_ISBN13:
        return "EAN-13";
    case ZBAR_EAN8:
        return "EAN-8";
    case ZBAR_ISBN10:
        return "ISBN-10";
    case ZBAR_UPCA:
        return "UPC-A";
    case ZBAR_UPCE:
        return "UPC-E";
    case ZBAR_CODE128:
        return "Code128";
    case ZBAR_CODE39:
        return "Code39";
    case ZBAR_CODE93:
        return "Code93";
    case ZBAR_CODABAR:
        return "Codabar";
    case ZBAR_I25:
        return "ITF";
    case ZBAR_DATABAR:
        return "DataBar";
    case ZBAR_DATABAR_EXP:
        return "DataBarExpanded";
    default:
        return {};
    }
}

TwoDDecoderResult resultOf(const zbar::zbar_symbol_t* s) {
    using namespace zbar;
    TwoDDecoderResult r;
    r.format = formatName(zbar_symbol_get_type(s));
    r.text.assign(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
    // A UPC-A or UPC-E is given in its EAN-13 form, the product number the client knows.
    r.text = CodeFormats::ean13Form(r.format, r.text);
    for (unsigned i = 0, n = zbar_symbol_get_loc_size(s); i < n; ++i)
        r.points.push_back(
            {static_cast<float>(zbar_symbol_get_loc_x(s, i)), static_cast<float>(zbar_symbol_get_loc_y(s, i))});
    return r;
}
} // namespace

std::optional<std::string> ZbarReader::read(const Image& picture) {
    return scan(picture).digits;
}

ZbarReader::Scan ZbarReader::scan(const Image& picture, Symbologies symbologies) {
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
    // Symbology 0 stands for all of them: everything off, then EAN-13 and EAN-8 on.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_EAN13, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_EAN8, ZBAR_CFG_ENABLE, 1);
    // zbar treats UPC-E as a subset of EAN-13: it finds one whenever EAN-13 is on, and
    // UPC-E's own flag only decides whether it is reported as such. Off, a UPC-E comes
    // back expanded to 13 digits and typed EAN-13, a product number the barcode never
    // held. On, the same symbol is typed UPC-E and refused by the type check below: the
    // symbols found (and their count) stay the same, only the label changes.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_UPCE, ZBAR_CFG_ENABLE, 1);
    // UPC-A is found the same way and its flag only labels it: it stays read, in its
    // EAN-13 form, and is named UPC-A.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_UPCA, ZBAR_CFG_ENABLE, 1);
    if (symbologies == Symbologies::Linear) {
        for (zbar_symbol_type_t s :
             {ZBAR_CODE128, ZBAR_CODE39, ZBAR_CODE93, ZBAR_CODABAR, ZBAR_I25, ZBAR_DATABAR, ZBAR_DATABAR_EXP})
            zbar_image_scanner_set_config(scanner.get(), s, ZBAR_CFG_ENABLE, 1);
    }

    std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(grey.width), static_cast<unsigned>(grey.height));
    zbar_image_set_data(image.get(), y800, static_cast<unsigned long>(grey.width) * grey.height, nullptr);

    out.symbols = std::max(0, zbar_scan_image(scanner.get(), image.get()));
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image.get()); s; s = zbar_symbol_next(s))
        out.all.push_back(resultOf(s));
    // Two barcodes in view are ambiguous: only a picture with exactly one is read.
    if (out.symbols != 1)
        return out;
    const zbar_symbol_t* best = nullptr;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image.get()); s; s = zbar_symbol_next(s))
        if (!best || zbar_symbol_get_quality(s) > zbar_symbol_get_quality(best))
            best = s;
    if (!best)
        return out;
    const zbar_symbol_type_t type = zbar_symbol_get_type(best);
    const bool accepted = symbologies == Symbologies::Linear
                              ? !formatName(type).empty()
                              : (type == ZBAR_EAN13 || type == ZBAR_EAN8 || type == ZBAR_ISBN10 ||
                                 type == ZBAR_ISBN13 || type == ZBAR_UPCA);
    if (accepted) {
        TwoDDecoderResult r = resultOf(best);
        out.digits = r.text;
        out.format = r.format;
    }
    return out;
}

} // namespace morvane
