// ZXing results turned into the readers' results: text encoding, points, format.
#define ZX_USE_UTF8 1
#include "ScanComponent/ZXingResult.h"

#include "ScanComponent/ByteTextCharset.h"
#include "ScanComponent/CodeFormats.h"
#include "platform/Encoding.h"
#include "platform/Environment.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace morvane {

namespace {

// The setting as it stands: "" (decide between GB18030 and Shift_JIS by the bytes),
// "auto" (ZXing's guess) or a character set name that always wins.
std::string fallbackSetting() {
    return Environment::hasCurrent() ? env().settings().get("qrFallbackCharset") : std::string();
}

// The code's text as UTF-8. A character set marker says how the bytes are encoded and
// ZXing follows it. Without one, with the setting naming a character set, valid UTF-8 is
// UTF-8 and anything else is read in that set; unset, the bytes are read as UTF-8,
// GB18030 or Shift_JIS, whichever they look likelier to be (ByteTextCharset).
std::string resultText(const ZXing::Result& r) {
    if (r.hasECI())
        return r.text();
    const ZXing::ByteArray& bytes = r.bytes();
    std::string raw(bytes.begin(), bytes.end());
    if (!fallbackSetting().empty())
        return text::isValidUtf8(raw) ? raw : r.text();
    const std::string charset = ByteTextCharset::guess(raw);
    if (charset == "UTF-8")
        return raw;
    if (auto read = text::fromCharset(raw, charset.c_str()))
        return *read;
    return r.text();
}

} // namespace

std::string zxingCharacterSetHint() {
    const std::string name = fallbackSetting();
    return name == "auto" ? std::string() : name;
}

TwoDDecoderResult fromZXing(const ZXing::Result& r) {
    TwoDDecoderResult out;
    out.format = ZXing::ToString(r.format());
    const bool linear = ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(r.format());
    out.text = linear ? r.text() : resultText(r);
    out.text = CodeFormats::ean13Form(out.format, out.text);
    for (const auto& p : r.position())
        out.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return out;
}

} // namespace morvane
