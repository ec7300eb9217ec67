#pragma once
#include <string>

namespace morvane {

// The code formats the readers look for, and what each one is to the result engine.
// Format names are ZXing's ("QRCode", "EAN-13", "UPC-A", "Code128", "DataMatrix"...)
// whichever library read the code; H-codes are "H-code".
class CodeFormats {
public:
    // Whether every common format is read (the setting "scanFormats" unset or "all"), or
    // only the original ones, QR codes and EAN-13/EAN-8 barcodes ("original").
    static bool everyFormat();
    // Linear barcodes (EAN, UPC, Code 128, Code 39, Code 93, Codabar, ITF, DataBar).
    static bool isLinear(const std::string& format);
    // "onedcode" for a linear barcode, "qrcode" for every two-dimensional code.
    static std::string codeType(const std::string& format);
    // The EAN-13 form of a UPC-A (12 digits) or UPC-E (8 digits, zero-suppressed): the
    // product number (GTIN) the rest of the client knows. Other texts come back as they are.
    static std::string ean13Form(const std::string& format, const std::string& digits);
};

} // namespace morvane
