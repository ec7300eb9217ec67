// ZXing's readers for several formats at once.
#define ZX_USE_UTF8 1
#include "ScanComponent/MultiFormatReader.h"

#include "ScanComponent/ZXingResult.h"
#include "ScanComponent/ZXingView.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace morvane {

namespace {

ZXing::BarcodeFormats zxingFormats(MultiFormatReader::Formats formats) {
    using F = ZXing::BarcodeFormat;
    const ZXing::BarcodeFormats linear = F::Codabar | F::Code39 | F::Code93 | F::Code128 | F::EAN8 | F::EAN13 | F::ITF |
                                         F::DataBar | F::DataBarExpanded | F::UPCA | F::UPCE;
    const ZXing::BarcodeFormats matrix = F::QRCode | F::MicroQRCode | F::DataMatrix | F::PDF417 | F::Aztec;
    switch (formats) {
    case MultiFormatReader::Formats::Ean:
        return F::EAN13 | F::EAN8 | F::UPCA; // UPC-A only names an EAN-13 that begins with 0
    case MultiFormatReader::Formats::Linear:
        return linear;
    case MultiFormatReader::Formats::Matrix:
        return matrix;
    case MultiFormatReader::Formats::Original:
        return F::QRCode | F::EAN13 | F::EAN8 | F::UPCA;
    case MultiFormatReader::Formats::Every:
        break;
    }
    return linear | matrix;
}

} // namespace

std::vector<TwoDDecoderResult> MultiFormatReader::read(const GreyView& grey, int maxSymbols) const {
    std::vector<TwoDDecoderResult> found;
    if (!grey.data || grey.width <= 0 || grey.height <= 0)
        return found;
    const bool linear = formats_ == Formats::Ean || formats_ == Formats::Linear;
    const bool withLinear = formats_ != Formats::Matrix;
    // Looking for several symbols, ZXing's own turned and down-scaled passes compare a
    // linear result found again with the first by a check that aborts the process when
    // the new one spans several rows (libzxing 1.4 is built with assertions). So several
    // symbols with linear formats are looked for without them, and the picture turned a
    // quarter is read here as a second view.
    const bool ownPasses = withLinear && maxSymbols > 1;
    auto hints = ZXing::DecodeHints()
                     .setFormats(zxingFormats(formats_))
                     .setBinarizer(ZXing::Binarizer::LocalAverage)
                     .setTryHarder(tryHarder_)
                     .setTryRotate(!ownPasses && (tryHarder_ || linear))
                     .setTryDownscale(!ownPasses && tryHarder_)
                     .setMaxNumberOfSymbols(static_cast<uint8_t>(maxSymbols))
                     .setReturnCodabarStartEnd(true)
                     .setCharacterSet(zxingCharacterSetHint());
    try {
        const ZXing::ImageView view = zxingView(grey);
        for (int turn : {0, 90}) {
            if (turn != 0 && !(ownPasses && (tryHarder_ || linear)))
                break;
            for (const auto& r : ZXing::ReadBarcodes(turn ? view.rotated(turn) : view, hints)) {
                if (!r.isValid())
                    continue;
                TwoDDecoderResult code = fromZXing(r);
                const bool known = std::any_of(found.begin(), found.end(), [&](const TwoDDecoderResult& c) {
                    return c.format == code.format && c.text == code.text;
                });
                if (!known)
                    found.push_back(std::move(code));
            }
        }
    } catch (...) {
        // ZXing may throw on pictures it cannot take; to the caller that is no code.
        found.clear();
    }
    return found;
}

std::optional<TwoDDecoderResult> MultiFormatReader::decode(const GreyView& grey,
                                                           const ResultPointCallback& callback) const {
    auto found = read(grey, 1);
    if (found.empty())
        return std::nullopt;
    if (callback)
        for (const auto& point : found.front().points)
            callback(point);
    return std::move(found.front());
}

std::vector<TwoDDecoderResult> MultiFormatReader::readAll(const GreyView& grey, int maxSymbols) const {
    return read(grey, maxSymbols);
}

} // namespace morvane
