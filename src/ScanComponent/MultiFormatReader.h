#pragma once
#include "ScanComponent/FormatReader.h"

#include <vector>

namespace morvane {

// ZXing's readers for a set of formats, with the local-average binarizer. Results carry
// their format name; two-dimensional texts follow the same character set rules as QR
// codes (ZXingResult.h).
class MultiFormatReader : public FormatReader {
public:
    enum class Formats {
        Ean,      // EAN-13 and EAN-8
        Linear,   // every linear barcode
        Matrix,   // QR, Micro QR, DataMatrix, PDF417 and Aztec
        Every,    // both of the above
        Original, // QR, EAN-13 (UPC-A among them) and EAN-8
    };
    // With tryHarder: every row, turned pictures and down-scaled copies too (the
    // still-picture decode); without: ZXing's quick pass, turned a quarter for linear
    // barcodes (a camera frame).
    explicit MultiFormatReader(Formats formats, bool tryHarder = false) : formats_(formats), tryHarder_(tryHarder) {}

    // The first code found, or nothing.
    std::optional<TwoDDecoderResult> decode(const GreyView& grey, const ResultPointCallback& callback) const override;
    // Every code found (at most maxSymbols), in ZXing's order; empty when there is none.
    std::vector<TwoDDecoderResult> readAll(const GreyView& grey, int maxSymbols = 255) const;

private:
    std::vector<TwoDDecoderResult> read(const GreyView& grey, int maxSymbols) const;
    Formats formats_;
    bool tryHarder_;
};

} // namespace morvane
