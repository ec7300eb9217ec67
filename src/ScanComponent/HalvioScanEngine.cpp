/*
 * Dispatches each camera frame by scan mode. H-code frames go to DecodeMotheds, image mode sends a
 * small grey JPEG to PartnerLookup, barcode mode reads through zbar or the linear multi-format
 * reader, and QR mode hands the picture to the ZXingDecoder. Results come back through the decoder
 * and partner-lookup delegate methods, and all of them leave through report or reportFailure to
 * the weak delegate.
 */
#include "ScanComponent/HalvioScanEngine.h"

#include "ScanComponent/CodeFormats.h"
#include "ScanComponent/DecodeMotheds.h"
#include "ScanComponent/InvertedPicture.h"
#include "ScanComponent/MultiFormatReader.h"
#include "ScanComponent/ZbarReader.h"
#include "platform/Text.h"
#include "services/Statistics.h"

#include <cmath>

namespace morvane {

std::shared_ptr<HalvioScanEngine> HalvioScanEngine::create() {
    auto engine = std::shared_ptr<HalvioScanEngine>(new HalvioScanEngine());
    engine->decoder = ZXingDecoder::create();
    engine->decoder->delegate = engine;
    return engine;
}

void HalvioScanEngine::getResultWithImage(Image picture, const CameraFrame& frame, int mode) {
    // everyFormat is false in H-code and image modes, whatever the setting says.
    const bool everyFormat = (mode == kScanModeBarcode || mode == kScanModeQr) && CodeFormats::everyFormat();
    // Counted in every mode. With everyFormat on, frames 4, 8, 12 and so on are inverted, and
    // readLinear's zbar pass runs on odd counts such as 3 or 5.
    ++frames_;
    // Light-on-dark codes: every fourth frame is read inverted, so a frame costs the same.
    if (everyFormat && frames_ % 4 == 0)
        picture = invertedPicture(std::move(picture));
    switch (mode) {
    case kScanModeHCode:
        if (auto text = DecodeMotheds::sharedInstance().hcodeDecodeGray(frame))
            report("qrcode", *text, "H-code");
        return;
    case kScanModeImage: {
        std::string jpeg = recognitionJpeg(picture);
        PartnerLookup::current().sendWithImageData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), weak_from_this());
        return;
    }
    case kScanModeBarcode:
        if (everyFormat)
            readLinear(picture);
        else if (auto scan = ZbarReader::scan(picture); scan.digits)
            report("onedcode", *scan.digits, scan.format);
        return;
    case kScanModeQr:
        // After the first success, decoder is null, so later QR frames are ignored.
        if (decoder && everyFormat)
            decoder->matrixReaderDecodeImage(std::move(picture));
        else if (decoder)
            decoder->qrcodeReaderDecodeImage(std::move(picture));
        return;
    default:
        return; // the reserved mode and unknown values ignore frames
    }
}

// Every linear format, one barcode only (two in view are ambiguous, as in the original
// reading). zbar scans rows and columns; ZXing is told to look at the picture turned too.
void HalvioScanEngine::readLinear(const Image& picture) {
    const Image grey = imaging::grey(picture);
    const GreyView view{grey.pixels.data(), grey.width, grey.height, grey.bytesPerRow};
    auto codes = MultiFormatReader(MultiFormatReader::Formats::Linear).readAll(view, 2);
    // Only a lone code is reported. If two or more were read, the frame ends here without the zbar
    // pass.
    if (codes.size() == 1) {
        report("onedcode", codes.front().text, codes.front().format);
        return;
    }
    // ZXing's quick pass misses some barcodes zbar reads (small UPC-E among them); zbar
    // follows on every other frame that gave nothing, so that an empty frame stays cheap.
    if (!codes.empty() || frames_ % 2 == 0)
        return;
    if (auto scan = ZbarReader::scan(grey, ZbarReader::Symbologies::Linear); scan.digits)
        report("onedcode", *scan.digits, scan.format);
}

Image HalvioScanEngine::imageWithImage(const Image& picture, int width, int height) {
    return imaging::scale(picture, width, height, true);
}

std::optional<Image> HalvioScanEngine::getGrayImage(const Image& picture) {
    Image g = imaging::grey(picture);
    if (g.empty())
        return std::nullopt;
    return g;
}

std::string HalvioScanEngine::recognitionJpeg(const Image& picture) {
    const int w = picture.displayWidth(), h = picture.displayHeight();
    if (w <= 0 || h <= 0)
        return {};
    // The height keeps the displayed aspect ratio. For example, a 640 × 480 picture becomes 100 ×
    // 75, because lround turns 100 × 480 / 640 = 75.0 into 75.
    const Image small = imageWithImage(picture, 100, static_cast<int>(std::lround(100.0 * h / w)));
    auto grey = getGrayImage(small);
    return grey ? imaging::encodeJpeg(*grey, 0) : std::string();
}

std::string HalvioScanEngine::codeTypeForPoints(size_t pointCount) {
    return pointCount == 2 ? "onedcode" : "qrcode";
}

std::string HalvioScanEngine::codeTypeForPartnerContent(int type) {
    return type == 1 ? "onedcode" : "qrcode";
}

void HalvioScanEngine::decoderDidDecodeImage(ZXingDecoder&, const Image&, const Image&,
                                             const TwoDDecoderResult& result) {
    const std::string type =
        result.format.empty() ? codeTypeForPoints(result.points.size()) : CodeFormats::codeType(result.format);
    report(type, result.text, result.format);
    // Dropping the decoder ends QR reading for this engine, since getResultWithImage skips QR
    // frames while it is null.
    decoder.reset();
}

void HalvioScanEngine::decoderFailedToDecodeImage(ZXingDecoder&, const Image&, const Image&, const std::string&) {
    reportFailure();
}

void HalvioScanEngine::shangjieFinish(const std::string& identifier) {
    if (identifier.empty() || identifier == "null")
        return;
    // The recognised picture counts as a scan, reported without a position.
    Statistics& stats = Statistics::shared();
    // All the statistics fields are filled before postAction, and the position is fixed at 0.0.
    stats.isNoAuto = false;
    stats.codeType = text::encodeURL("img-shangjie");
    stats.content = text::encodeURL(identifier);
    stats.latitude = "0.0";
    stats.longitude = "0.0";
    stats.type = Statistics::PerScan;
    stats.postAction();
    std::weak_ptr<HalvioScanEngine> weak = weak_from_this();
    // The callback holds only a weak pointer, so an engine released before the answer arrives
    // hears nothing. Missing or empty content counts as a failure.
    PartnerLookup::current().contentForIdentifier(identifier, [weak](std::optional<PartnerContent> content) {
        auto self = weak.lock();
        if (!self)
            return;
        if (content && !content->content.empty())
            self->report(codeTypeForPartnerContent(content->type), content->content);
        else
            self->reportFailure();
    });
}

void HalvioScanEngine::shangjieError() {
    reportFailure();
}

void HalvioScanEngine::report(const std::string& type, const std::string& text, const std::string& format) {
    // With no live delegate, the result is dropped.
    if (auto d = delegate.lock())
        d->halvioScanEngineRead(*this, type, text, format);
}

void HalvioScanEngine::reportFailure() {
    if (auto d = delegate.lock())
        d->halvioScanEngineDidFail(*this);
}

} // namespace morvane
