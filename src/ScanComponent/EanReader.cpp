#define ZX_USE_UTF8 1
#include "ScanComponent/EanReader.h"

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
    ZXing::ImageView view(grey.data, grey.width, grey.height, ZXing::ImageFormat::Lum, grey.bytesPerRow);
    for (const auto& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid())
            texts.push_back(r.text());
    return texts;
}

} // namespace morvane
