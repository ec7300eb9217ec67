#pragma once
#include "platform/Imaging.h"

#include <optional>
#include <string>

namespace morvane {

// The barcode reader shared by the camera's barcode mode and the still-image decode:
// zbar with every symbology off except EAN-13 and EAN-8, a new
// scanner per picture.
class ZbarReader {
public:
    // The digits of the one barcode in the picture's stored pixels (the orientation tag
    // does not matter: zbar scans rows and columns). Nothing when zbar sees no symbol or
    // more than one, or when the best symbol is not EAN-13, EAN-8, ISBN-10 or ISBN-13.
    static std::optional<std::string> read(const Image& picture);

    struct Scan {
        int symbols = 0;                   // how many symbols zbar saw
        std::optional<std::string> digits; // the accepted code, as read() gives it
    };
    static Scan scan(const Image& picture);
};

} // namespace morvane
