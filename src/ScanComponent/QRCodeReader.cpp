// The QR code reader over ZXing.
#define ZX_USE_UTF8 1
#include "ScanComponent/FormatReader.h"
#include "ScanComponent/ZXingResult.h"
#include "ScanComponent/ZXingView.h"

#include <ZXing/ReadBarcode.h>

namespace morvane {

std::optional<TwoDDecoderResult> QRCodeReader::decode(const GreyView& grey, const ResultPointCallback& callback) const {
    if (!grey.data || grey.width <= 0 || grey.height <= 0)
        return std::nullopt;
    // One symbol with the local-average binarizer; try-harder adds ZXing's rotated and
    // down-scaled passes, which only the still-image decode's last attempt pays for.
    auto hints =
        ZXing::DecodeHints()
            .setFormats(ZXing::BarcodeFormat::QRCode)
            .setBinarizer(globalThreshold_ ? ZXing::Binarizer::GlobalHistogram : ZXing::Binarizer::LocalAverage)
            .setTryHarder(tryHarder_)
            .setTryRotate(tryHarder_)
            .setTryDownscale(tryHarder_)
            .setMaxNumberOfSymbols(1)
            .setCharacterSet(zxingCharacterSetHint());
    try {
        const ZXing::Result r = ZXing::ReadBarcode(zxingView(grey), hints);
        if (!r.isValid())
            return std::nullopt;
        TwoDDecoderResult out = fromZXing(r);
        if (callback)
            for (const auto& point : out.points)
                callback(point);
        return out;
    } catch (...) {
        // ZXing may throw on pictures it cannot take; to the caller that is no code.
        return std::nullopt;
    }
}

} // namespace morvane
