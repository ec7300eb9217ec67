// The QR code reader over ZXing.
#define ZX_USE_UTF8 1
#include "ScanComponent/FormatReader.h"
#include "ScanComponent/ZXingView.h"
#include "platform/Encoding.h"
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

// Whether GB18030 needs characters outside GB2312 (the everyday simplified Chinese set,
// two bytes of 0xA1 and up) to read the bytes.
bool beyondGb2312(const std::string& raw) {
    for (size_t i = 0; i < raw.size();) {
        const auto lead = uint8_t(raw[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= raw.size() || lead < 0xA1 || lead > 0xF7 || uint8_t(raw[i + 1]) < 0xA1)
            return true;
        i += 2;
    }
    return false;
}

// Whether UTF-8 text holds hiragana or full-width katakana.
bool holdsKana(const std::string& utf8) {
    // U+3041..U+30FF are E3 81 81 .. E3 83 BF in UTF-8.
    for (size_t i = 0; i + 2 < utf8.size(); ++i)
        if (uint8_t(utf8[i]) == 0xE3 &&
            (uint8_t(utf8[i + 1]) == 0x81 || uint8_t(utf8[i + 1]) == 0x82 || uint8_t(utf8[i + 1]) == 0x83))
            return true;
    return false;
}

// Japanese text without an ECI marker under the GB18030 fallback: bytes that read as
// Chinese only through GBK's rarer characters but as Shift_JIS text with kana in it.
// Chinese text keeps to GB2312 or, when it does not, hardly ever reads as kana.
std::optional<std::string> plainlyShiftJis(const std::string& raw) {
    if (!beyondGb2312(raw))
        return std::nullopt;
    auto japanese = text::fromCharset(raw, "Shift_JIS");
    if (!japanese || !holdsKana(*japanese))
        return std::nullopt;
    return japanese;
}

// The code's text as UTF-8. An ECI marker says how the bytes are encoded and ZXing follows
// it. Without one, bytes that are valid UTF-8 are UTF-8 and anything else is read in the
// fallback character set, which the hints hand to ZXing so that its text already holds
// that reading, Kanji-mode segments staying Shift_JIS.
std::string resultText(const ZXing::Result& r, const std::string& fallback) {
    if (!r.hasECI()) {
        const ZXing::ByteArray& bytes = r.bytes();
        std::string raw(bytes.begin(), bytes.end());
        if (text::isValidUtf8(raw))
            return raw;
        if (fallback == "GB18030")
            if (auto japanese = plainlyShiftJis(raw))
                return *japanese;
    }
    return r.text();
}

} // namespace

std::optional<TwoDDecoderResult> QRCodeReader::decode(const GreyView& grey, const ResultPointCallback& callback) const {
    if (!grey.data || grey.width <= 0 || grey.height <= 0)
        return std::nullopt;
    // One symbol with the local-average binarizer; try-harder adds ZXing's rotated and
    // down-scaled passes, which only the still-image decode's last attempt pays for.
    const std::string fallback = fallbackCharset();
    auto hints =
        ZXing::DecodeHints()
            .setFormats(ZXing::BarcodeFormat::QRCode)
            .setBinarizer(globalThreshold_ ? ZXing::Binarizer::GlobalHistogram : ZXing::Binarizer::LocalAverage)
            .setTryHarder(tryHarder_)
            .setTryRotate(tryHarder_)
            .setTryDownscale(tryHarder_)
            .setMaxNumberOfSymbols(1)
            .setCharacterSet(fallback);
    try {
        const ZXing::Result r = ZXing::ReadBarcode(zxingView(grey), hints);
        if (!r.isValid())
            return std::nullopt;
        TwoDDecoderResult out;
        out.text = resultText(r, fallback);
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
