#pragma once
#include "ScanComponent/TwoDDecoderResult.h"

#include <functional>
#include <memory>
#include <optional>

namespace morvane {

// A binarised-ready grey picture as the readers take it: 8 bits per pixel, rows of
// bytesPerRow bytes.
struct GreyView {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
};

using ResultPointCallback = std::function<void(const ResultPoint&)>;

// One format reader: decodes a grey picture with the local-average (hybrid) binarizer.
class FormatReader {
public:
    virtual ~FormatReader() = default;
    // The decoded result, or nothing when this reader finds no code. The callback hears
    // each result point of a code that was found.
    virtual std::optional<TwoDDecoderResult> decode(const GreyView& grey,
                                                    const ResultPointCallback& callback) const = 0;
};

// The QR code reader. With tryHarder it also looks at rotated and down-scaled copies
// (slower; the still-image decode's last resort). With globalThreshold it binarises with
// one threshold for the whole picture instead of the local average: faint print on
// textured paper, where a local threshold follows the paper's grain.
class QRCodeReader : public FormatReader {
public:
    explicit QRCodeReader(bool tryHarder = false, bool globalThreshold = false)
        : tryHarder_(tryHarder), globalThreshold_(globalThreshold) {}
    std::optional<TwoDDecoderResult> decode(const GreyView& grey, const ResultPointCallback& callback) const override;

private:
    bool tryHarder_;
    bool globalThreshold_;
};

} // namespace morvane
