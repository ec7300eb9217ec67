#pragma once
#include "ScanComponent/TwoDDecoderResult.h"
#include "platform/Imaging.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

class DecodeImage;

// Told the outcome of a picture decode, on the run loop.
class DecodeImageDelegate {
public:
    virtual ~DecodeImageDelegate() = default;
    virtual void didDecodeImage(DecodeImage& decoder) = 0; // result and codeType are set
    virtual void decodeImageError() = 0;                   // nothing found
};

// One decode of one still picture, off the run loop: the QR reader first, then zbar's
// barcode reading; when both find nothing, the QR reader at full resolution and working
// harder, and ZXing's barcode reader when zbar saw no barcode at all. Unless the setting
// "scanFormats" keeps to the original formats, every other common format comes next
// (ZXing, then zbar for linear barcodes), and last the same readers on the picture with
// light and dark exchanged, for light-on-dark codes.
class DecodeImage : public std::enable_shared_from_this<DecodeImage> {
public:
    static std::shared_ptr<DecodeImage> decodeWithImage(Image image);

    Image image;
    std::optional<std::string> result;
    std::string codeType;
    std::string format; // the code's format name (CodeFormats), when result is set
    std::weak_ptr<DecodeImageDelegate> delegate;

    // Every code in the picture, each with its format and corners in the upright
    // picture's pixels; empty when there is none. Light-on-dark codes are looked for
    // when no dark-on-light one is found.
    static std::vector<TwoDDecoderResult> readAll(const Image& picture);

    // Runs the attempts on the background pool; the delegate hears on the run loop.
    void startDecode();
    // The attempts in order, on the calling thread.
    void decodeNow();

    void qrcodeDecode();
    void zbarDecode();

private:
    explicit DecodeImage(Image picture) : image(std::move(picture)) {}
    void fallbackDecode();
    bool smallBarcodeDecode(const Image& grey);
    void otherFormatsDecode(const Image& grey, bool inverted);
    // Below this smaller side a picture is a close-up of one small barcode.
    static constexpr int kSmallSide = 400;
    void take(const TwoDDecoderResult& code);
    std::atomic<bool> finished_{false};
    int zbarSymbols_ = 0;
};

} // namespace morvane
