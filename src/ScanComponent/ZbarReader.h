#pragma once
#include "ScanComponent/TwoDDecoderResult.h"
#include "platform/Imaging.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The barcode reader over zbar, a new scanner per picture. The camera's barcode mode and
// the still-image decode read EAN-13 and EAN-8 with it (the original set); the
// still-image decode also reads every linear format with it where ZXing found nothing.
class ZbarReader {
public:
    enum class Symbologies {
        Ean,    // EAN-13 and EAN-8 only
        Linear, // EAN, UPC, Code 128, Code 39, Code 93, Codabar, ITF and DataBar
    };

    // The digits of the one barcode in the picture's stored pixels (the orientation tag
    // does not matter: zbar scans rows and columns). Nothing when zbar sees no symbol or
    // more than one, or when the best symbol is not EAN-13 (UPC-A among them), EAN-8,
    // ISBN-10 or ISBN-13.
    static std::optional<std::string> read(const Image& picture);

    struct Scan {
        int symbols = 0;                    // how many symbols zbar saw
        std::optional<std::string> digits;  // the accepted code's text, as read() gives it
        std::string format;                 // its format name (CodeFormats)
        std::vector<TwoDDecoderResult> all; // every symbol seen, with its format and corners
    };
    static Scan scan(const Image& picture, Symbologies symbologies = Symbologies::Ean);
};

} // namespace morvane
