// The EAN reader over ZXing.
#define ZX_USE_UTF8 1
#include "ScanComponent/EanReader.h"
#include "ScanComponent/ZXingView.h"

#include <ZXing/ReadBarcode.h>

namespace morvane {

std::vector<std::string> EanReader::readAll(const GreyView& grey) {
    std::vector<std::string> texts;
    if (!grey.data || grey.width <= 0 || grey.height <= 0)
        return texts;
    auto hints = ZXing::DecodeHints()
                     .setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8)
                     .setBinarizer(ZXing::Binarizer::LocalAverage)
                     .setTryHarder(true)
                     .setTryRotate(true);
    try {
        for (const auto& r : ZXing::ReadBarcodes(zxingView(grey), hints))
            if (r.isValid())
                texts.push_back(r.text());
    } catch (...) {
        // ZXing may throw on pictures it cannot take; to the caller that is no barcode.
        texts.clear();
    }
    return texts;
}

} // namespace morvane
