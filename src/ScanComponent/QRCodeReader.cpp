#define ZX_USE_UTF8 1
#include "ScanComponent/FormatReader.h"

#include <ZXing/ReadBarcode.h>

namespace morvane {

std::optional<TwoDDecoderResult> QRCodeReader::decode(const GreyView& grey, const ResultPointCallback& callback) const {
    if (!grey.data || grey.width <= 0 || grey.height <= 0)
        return std::nullopt;
    // The reader's plain settings: QR only, no extra effort (no try-harder, rotation or
    // down-scaling passes); the caller has already brought the picture to a small size.
    auto hints = ZXing::DecodeHints()
                     .setFormats(ZXing::BarcodeFormat::QRCode)
                     .setBinarizer(ZXing::Binarizer::LocalAverage)
                     .setTryHarder(tryHarder_)
                     .setTryRotate(tryHarder_)
                     .setTryDownscale(tryHarder_)
                     .setMaxNumberOfSymbols(1);
    ZXing::ImageView view(grey.data, grey.width, grey.height, ZXing::ImageFormat::Lum, grey.bytesPerRow);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid())
        return std::nullopt;
    TwoDDecoderResult out;
    out.text = r.text();
    for (const auto& p : r.position()) {
        ResultPoint point{static_cast<float>(p.x), static_cast<float>(p.y)};
        out.points.push_back(point);
        if (callback)
            callback(point);
    }
    return out;
}

} // namespace morvane
