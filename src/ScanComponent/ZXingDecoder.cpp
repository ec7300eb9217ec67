/*
 * Decodes a picture by drawing its crop region into a small grey subset and running each reader in
 * `readers` over it. Every public entry point sets `image` and `cropRect` and then calls
 * prepareSubset. decode runs the readers and posts the outcome to the run loop, whose closure
 * keeps the decoder, the picture and the subset alive. The QR and matrix entry points replace
 * `readers`, so later plain decodes keep that set. decodeImageQrcodeReader shares this state but
 * answers synchronously.
 */
#include "ScanComponent/ZXingDecoder.h"

#include "ScanComponent/MultiFormatReader.h"

#include "platform/Environment.h"

#include <algorithm>

namespace morvane {

namespace {
// Shown when no reader found a code; there is no translation table, so the key stands.
const char* const kDetectionFailure = "Decoder BarcodeDetectionFailure";
} // namespace

std::shared_ptr<ZXingDecoder> ZXingDecoder::create() {
    // The constructor is private, so every decoder is owned by a shared_ptr, which decode's
    // shared_from_this requires.
    return std::shared_ptr<ZXingDecoder>(new ZXingDecoder());
}

bool ZXingDecoder::decodeImage(Image picture) {
    const RectF whole{0, 0, static_cast<double>(picture.displayWidth()), static_cast<double>(picture.displayHeight())};
    return decodeImage(std::move(picture), whole);
}

bool ZXingDecoder::decodeImage(Image picture, const RectF& crop) {
    image = std::make_shared<const Image>(std::move(picture));
    cropRect = crop;
    prepareSubset();
    // Unlike the outcome, this hook runs synchronously, before any reader starts.
    if (auto d = delegate.lock())
        d->decoderWillDecodeImage(*this, *image, *subsetImage);
    return decode();
}

bool ZXingDecoder::qrcodeReaderDecodeImage(Image picture) {
    readers = {std::make_shared<QRCodeReader>()};
    return decodeImage(std::move(picture));
}

bool ZXingDecoder::matrixReaderDecodeImage(Image picture) {
    readers = {std::make_shared<MultiFormatReader>(MultiFormatReader::Formats::Matrix)};
    return decodeImage(std::move(picture));
}

void ZXingDecoder::prepareSubset() {
    subsetData = nullptr;
    subsetImage = std::make_shared<const Image>();
    subsetWidth = subsetHeight = 0;
    subsetBytesPerRow = 0;
    if (!image || image->empty() || !(cropRect.width > 0) || !(cropRect.height > 0))
        return;
    // A crop whose width or height is at most 360 is used at full size; a larger one is
    // shrunk until its smaller side is 360.
    const double scale = std::min(1.0, std::max(kSubsetSide / cropRect.width, kSubsetSide / cropRect.height));
    // A 1080 x 1920 crop gives scale max(0.333, 0.1875) = 0.333 and a 360 x 640 subset; a 200 x
    // 500 crop keeps scale 1.
    subsetWidth = static_cast<int>(cropRect.width * scale);
    subsetHeight = static_cast<int>(cropRect.height * scale);
    if (subsetWidth <= 0 || subsetHeight <= 0)
        return;
    // Rows padded to 16 bytes.
    subsetBytesPerRow = (static_cast<unsigned>(subsetWidth) + 15u) & ~15u;
    // The whole picture is drawn shifted by the crop origin and scaled, so the crop lands at the
    // subset's origin and the rest falls outside it.
    subsetImage = std::make_shared<const Image>(
        imaging::drawGrey(*image, subsetWidth, subsetHeight, static_cast<int>(subsetBytesPerRow), -cropRect.x * scale,
                          -cropRect.y * scale, image->displayWidth() * scale, image->displayHeight() * scale));
    subsetData = subsetImage->empty() ? nullptr : subsetImage->pixels.data();
}

GreyView ZXingDecoder::subsetView() const {
    return {subsetData, subsetWidth, subsetHeight, static_cast<int>(subsetBytesPerRow)};
}

bool ZXingDecoder::decode() {
    std::optional<TwoDDecoderResult> result;
    if (subsetData) {
        const GreyView view = subsetView();
        auto weakDelegate = delegate;
        ResultPointCallback callback = [this, weakDelegate](const ResultPoint& p) {
            if (auto d = weakDelegate.lock())
                d->decoderFoundPossibleResultPoint(*this, p);
        };
        for (const auto& reader : readers) {
            if (!reader)
                continue;
            // A later success replaces an earlier one.
            if (auto r = reader->decode(view, callback))
                result = std::move(r);
        }
    }
    // The subset image itself stays in subsetImage and travels with the posted outcome.
    subsetData = nullptr;

    // The outcome reaches the delegate on the run loop, after this call has returned.
    auto self = shared_from_this();
    // The closure captures the current image and subset pointers, so a decode started before it
    // runs cannot change what it reports. If the delegate is gone by then, nothing is reported.
    auto posted = [self, picture = image, subset = subsetImage, result]() {
        auto d = self->delegate.lock();
        if (!d)
            return;
        if (result)
            d->decoderDidDecodeImage(*self, *picture, *subset, *result);
        else
            d->decoderFailedToDecodeImage(*self, *picture, *subset, kDetectionFailure);
    };
    env().loop().post(std::move(posted));
    return result.has_value();
}

std::optional<std::map<std::string, std::string>> ZXingDecoder::decodeImageQrcodeReader(const Image& picture) {
    image = std::make_shared<const Image>(picture);
    cropRect = RectF{0, 0, static_cast<double>(picture.displayWidth()), static_cast<double>(picture.displayHeight())};
    prepareSubset();
    std::optional<TwoDDecoderResult> result;
    if (subsetData)
        result = QRCodeReader().decode(subsetView(), nullptr);
    subsetData = nullptr;
    if (!result)
        return std::nullopt;
    return std::map<std::string, std::string>{{"data", result->text}, {"type", "qrcode"}, {"format", result->format}};
}

} // namespace morvane
