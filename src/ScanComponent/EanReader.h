#pragma once
#include "ScanComponent/FormatReader.h"

#include <string>
#include <vector>

namespace morvane {

// ZXing's EAN-13 / EAN-8 reader working hard (every row, rotated too): the texts of all
// the barcodes it finds. The still-image decode uses it only when zbar saw nothing, and
// accepts exactly one barcode.
class EanReader {
public:
    static std::vector<std::string> readAll(const GreyView& grey);
};

} // namespace morvane
