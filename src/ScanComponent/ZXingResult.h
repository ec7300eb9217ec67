#pragma once
#include "ScanComponent/TwoDDecoderResult.h"

#include <ZXing/Result.h>
#include <string>

namespace morvane {

// What ZXing is told about text without a character set marker: the setting
// "qrFallbackCharset" when it names a character set, else nothing (the decision is ours,
// or ZXing's with "auto").
std::string zxingCharacterSetHint();

// One ZXing result as the readers hand it on: the text as UTF-8, the corner points in
// order and the format name. A UPC-A or UPC-E barcode keeps its format and gives its
// EAN-13 form (CodeFormats::ean13Form), the product number the rest of the client knows.
TwoDDecoderResult fromZXing(const ZXing::Result& r);

} // namespace morvane
