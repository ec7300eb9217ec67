#pragma once
#include "platform/Imaging.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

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
// harder, and ZXing's barcode reader when zbar saw no barcode at all.
class DecodeImage : public std::enable_shared_from_this<DecodeImage> {
public:
    static std::shared_ptr<DecodeImage> decodeWithImage(Image image);

    Image image;
    std::optional<std::string> result;
    std::string codeType;
    std::weak_ptr<DecodeImageDelegate> delegate;

    // Runs the attempts on the background pool; the delegate hears on the run loop.
    void startDecode();
    // The attempts in order, on the calling thread.
    void decodeNow();

    void qrcodeDecode();
    void zbarDecode();

private:
    explicit DecodeImage(Image picture) : image(std::move(picture)) {}
    void fallbackDecode();
    std::atomic<bool> finished_{false};
    int zbarSymbols_ = 0;
};

} // namespace morvane
