#include "ScanComponent/DecodeImage.h"

#include "ScanComponent/EanReader.h"
#include "ScanComponent/ZXingDecoder.h"
#include "ScanComponent/ZbarReader.h"
#include "platform/Environment.h"

namespace morvane {

std::shared_ptr<DecodeImage> DecodeImage::decodeWithImage(Image image) {
    return std::shared_ptr<DecodeImage>(new DecodeImage(std::move(image)));
}

void DecodeImage::startDecode() {
    finished_ = false;
    auto self = shared_from_this();
    env().pool().submit([self, &loop = env().loop()] {
        self->decodeNow();
        loop.post([self] {
            auto d = self->delegate.lock();
            if (!d)
                return;
            if (self->result)
                d->didDecodeImage(*self);
            else
                d->decodeImageError();
        });
    });
}

void DecodeImage::decodeNow() {
    result.reset();
    codeType.clear();
    qrcodeDecode();
    if (!result)
        zbarDecode();
    if (!result)
        fallbackDecode();
    finished_ = true;
}

void DecodeImage::qrcodeDecode() {
    auto found = ZXingDecoder::create()->decodeImageQrcodeReader(image);
    if (found) {
        codeType = (*found)["type"];
        result = (*found)["data"];
    } else {
        result.reset();
    }
}

void DecodeImage::zbarDecode() {
    auto scan = ZbarReader::scan(image);
    zbarSymbols_ = scan.symbols;
    if (scan.digits) {
        codeType = "onedcode";
        result = *scan.digits;
    }
}

// Only ever turns "nothing found" into a code: the QR reader on every pixel, then
// working harder, then with one threshold for the whole picture, and ZXing's barcode
// reader when zbar saw no symbol at all (two barcodes in one picture stay unread) and
// exactly one barcode is found.
void DecodeImage::fallbackDecode() {
    const Image grey = imaging::grey(imaging::upright(image));
    if (grey.empty())
        return;
    const GreyView view{grey.pixels.data(), grey.width, grey.height, grey.bytesPerRow};
    const bool shrunk = std::min(grey.width, grey.height) > ZXingDecoder::kSubsetSide;
    std::optional<TwoDDecoderResult> qr;
    if (shrunk)
        qr = QRCodeReader(false).decode(view, nullptr);
    if (!qr)
        qr = QRCodeReader(true).decode(view, nullptr);
    if (!qr)
        qr = QRCodeReader(true, true).decode(view, nullptr);
    if (qr) {
        codeType = "qrcode";
        result = qr->text;
        return;
    }
    if (zbarSymbols_ != 0)
        return;
    auto eans = EanReader::readAll(view);
    if (eans.size() == 1) {
        codeType = "onedcode";
        result = eans.front();
    }
}

} // namespace morvane
