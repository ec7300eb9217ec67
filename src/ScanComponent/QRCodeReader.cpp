// The QR code reader over ZXing.
#define ZX_USE_UTF8 1
#include "ScanComponent/FormatReader.h"
#include "ScanComponent/ZXingView.h"
#include "platform/Environment.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <ZXing/ReadBarcode.h>

namespace morvane {

namespace {

// The character set of byte-mode text without an ECI marker that is not valid UTF-8: the
// setting "qrFallbackCharset", GB18030 unless set (what Chinese phones and printers write).
// The same bytes are often valid Shift_JIS too, so a reader of Japanese codes sets
// "Shift_JIS"; "auto" leaves the choice to ZXing's guess.
std::string fallbackCharset() {
    std::string name = Environment::hasCurrent() ? env().settings().get("qrFallbackCharset") : std::string();
    if (name.empty())
        return "GB18030";
    return name == "auto" ? std::string() : name;
}

// The code's text as UTF-8. An ECI marker says how the bytes are encoded and ZXing follows
// it. Without one, bytes that are valid UTF-8 are UTF-8 and anything else is read in the
// fallback character set, which the hints hand to ZXing so that its text already holds
// that reading, Kanji-mode segments staying Shift_JIS.
std::string resultText(const ZXing::Result& r) {
    if (!r.hasECI()) {
        const ZXing::ByteArray& bytes = r.bytes();
        std::string raw(bytes.begin(), bytes.end());
        if (text::isValidUtf8(raw))
            return raw;
    }
    return r.text();
}

} // namespace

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
            .setCharacterSet(fallbackCharset());
    try {
        const ZXing::Result r = ZXing::ReadBarcode(zxingView(grey), hints);
        if (!r.isValid())
            return std::nullopt;
        TwoDDecoderResult out;
        out.text = resultText(r);
        for (const auto& p : r.position())
            out.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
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
