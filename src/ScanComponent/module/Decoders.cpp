// The decoder module: everything that needs ZXing or zbar. Built as a shared module of
// its own and loaded on the first decode.
#define ZX_USE_UTF8 1
#include "ScanComponent/DecoderModule.h"

// zbar first: its C++ names would otherwise meet ZXing's (both declare an Error).
#include <zbar.h>

#include <ZXing/ReadBarcode.h>

#include <memory>
#include <vector>

namespace {

ZXing::ImageView viewOf(const MorvaneGrey& grey) {
    return ZXing::ImageView(grey.data, grey.width, grey.height, ZXing::ImageFormat::Lum, grey.bytesPerRow);
}

bool usable(const MorvaneGrey* grey) {
    return grey && grey->data && grey->width > 0 && grey->height > 0;
}

void hear(const ZXing::Result& r, MorvaneCodeSink sink, void* context) {
    std::vector<float> points;
    for (const auto& p : r.position()) {
        points.push_back(static_cast<float>(p.x));
        points.push_back(static_cast<float>(p.y));
    }
    const std::string text = r.text();
    sink(context, text.data(), text.size(), points.data(), static_cast<int>(points.size() / 2));
}

int readQr(const MorvaneGrey* grey, int tryHarder, MorvaneCodeSink sink, void* context) {
    if (!usable(grey))
        return 0;
    // The reader's plain settings: QR only, no extra effort (no try-harder, rotation or
    // down-scaling passes); the caller has already brought the picture to a small size.
    const bool harder = tryHarder != 0;
    auto hints = ZXing::DecodeHints()
                     .setFormats(ZXing::BarcodeFormat::QRCode)
                     .setBinarizer(ZXing::Binarizer::LocalAverage)
                     .setTryHarder(harder)
                     .setTryRotate(harder)
                     .setTryDownscale(harder)
                     .setMaxNumberOfSymbols(1);
    try {
        const ZXing::Result r = ZXing::ReadBarcode(viewOf(*grey), hints);
        if (!r.isValid())
            return 0;
        hear(r, sink, context);
        return 1;
    } catch (...) {
        return 0;
    }
}

void readEan(const MorvaneGrey* grey, MorvaneCodeSink sink, void* context) {
    if (!usable(grey))
        return;
    auto hints = ZXing::DecodeHints()
                     .setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8)
                     .setBinarizer(ZXing::Binarizer::LocalAverage)
                     .setTryHarder(true)
                     .setTryRotate(true);
    try {
        for (const auto& r : ZXing::ReadBarcodes(viewOf(*grey), hints))
            if (r.isValid())
                hear(r, sink, context);
    } catch (...) {
    }
}

struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* s) const { zbar::zbar_image_scanner_destroy(s); }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* i) const { zbar::zbar_image_destroy(i); }
};

int scanEan(const MorvaneGrey* grey, MorvaneCodeSink sink, void* context) {
    using namespace zbar;
    if (!usable(grey) || grey->bytesPerRow != grey->width)
        return 0;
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
    zbar_image_set_size(image.get(), static_cast<unsigned>(grey->width), static_cast<unsigned>(grey->height));
    zbar_image_set_data(image.get(), grey->data, static_cast<unsigned long>(grey->width) * grey->height, nullptr);

    // Two barcodes in view are ambiguous: only a picture with exactly one is read.
    const int symbols = std::max(0, zbar_scan_image(scanner.get(), image.get()));
    if (symbols != 1)
        return symbols;
    const zbar_symbol_t* best = nullptr;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image.get()); s; s = zbar_symbol_next(s))
        if (!best || zbar_symbol_get_quality(s) > zbar_symbol_get_quality(best))
            best = s;
    if (!best)
        return symbols;
    switch (zbar_symbol_get_type(best)) {
    case ZBAR_EAN13:
    case ZBAR_EAN8:
    case ZBAR_ISBN10:
    case ZBAR_ISBN13:
        sink(context, zbar_symbol_get_data(best), zbar_symbol_get_data_length(best), nullptr, 0);
        break;
    default:
        break;
    }
    return symbols;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const MorvaneDecoders morvaneDecoders = {readQr, readEan, scanEan};
