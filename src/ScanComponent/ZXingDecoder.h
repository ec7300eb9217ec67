#pragma once
#include "ScanComponent/FormatReader.h"
#include "ScanComponent/TwoDDecoderResult.h"
#include "platform/Imaging.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

class ZXingDecoder;

// Told of a decoder's outcome, always on the run loop after the decode call returned.
// Every operation is optional (the defaults do nothing).
class DecoderDelegate {
public:
    virtual ~DecoderDelegate() = default;
    virtual void decoderWillDecodeImage(ZXingDecoder&, const Image& /*image*/, const Image& /*subset*/) {}
    virtual void decoderDidDecodeImage(ZXingDecoder&, const Image& /*image*/, const Image& /*subset*/,
                                       const TwoDDecoderResult& /*result*/) {}
    virtual void decoderFailedToDecodeImage(ZXingDecoder&, const Image& /*image*/, const Image& /*subset*/,
                                            const std::string& /*reason*/) {}
    virtual void decoderFoundPossibleResultPoint(ZXingDecoder&, const ResultPoint&) {}
};

// The wrapper over ZXing's readers. A picture (or a region of it) is drawn upright into
// a small grey buffer and decoded with every reader in `readers`. Always owned by a
// shared_ptr (create()), so an outcome posted to the run loop keeps it alive.
class ZXingDecoder : public std::enable_shared_from_this<ZXingDecoder> {
public:
    static std::shared_ptr<ZXingDecoder> create();

    std::vector<std::shared_ptr<FormatReader>> readers;
    // The pictures are shared with the outcome posted to the run loop, never copied for it.
    std::shared_ptr<const Image> image;
    RectF cropRect;
    std::shared_ptr<const Image> subsetImage;
    const uint8_t* subsetData = nullptr; // the grey buffer while a decode runs, then nothing
    int subsetWidth = 0;
    int subsetHeight = 0;
    unsigned subsetBytesPerRow = 0;
    std::weak_ptr<DecoderDelegate> delegate;

    // Decodes the whole picture (its displayed size). Pictures are taken by value: a
    // caller that hands its picture over (std::move) saves a copy per frame.
    bool decodeImage(Image picture);
    bool decodeImage(Image picture, const RectF& cropRect);
    // Only the QR reader, whole picture; the outcome goes to the delegate.
    bool qrcodeReaderDecodeImage(Image picture);
    // Every two-dimensional format (QR, Micro QR, DataMatrix, PDF417, Aztec) in one
    // reader, whole picture; the outcome goes to the delegate.
    bool matrixReaderDecodeImage(Image picture);
    // A synchronous QR decode of the whole picture: {"data": text, "type": "qrcode",
    // "format": "QRCode"}, or nothing when there is no code. The delegate is not told.
    std::optional<std::map<std::string, std::string>> decodeImageQrcodeReader(const Image& picture);
    void rotate90Drgree(bool) {}

    // The side the subset's smaller side is brought down to.
    static constexpr double kSubsetSide = 360.0;

private:
    ZXingDecoder() = default;
    void prepareSubset();
    bool decode();
    GreyView subsetView() const;
};

} // namespace morvane
