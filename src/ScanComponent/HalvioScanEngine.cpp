#include "ScanComponent/HalvioScanEngine.h"

#include "ScanComponent/DecodeMotheds.h"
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
    switch (mode) {
    case kScanModeHCode:
        if (auto text = DecodeMotheds::sharedInstance().hcodeDecodeGray(frame))
            report("qrcode", *text);
        return;
    case kScanModeImage: {
        std::string jpeg = recognitionJpeg(picture);
        PartnerLookup::current().sendWithImageData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), weak_from_this());
        return;
    }
    case kScanModeBarcode:
        if (auto digits = ZbarReader::read(picture))
            report("onedcode", *digits);
        return;
    case kScanModeQr:
        if (decoder)
            decoder->qrcodeReaderDecodeImage(std::move(picture));
        return;
    default:
        return; // the reserved mode and unknown values ignore frames
    }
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
    report(codeTypeForPoints(result.points.size()), result.text);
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
    stats.isNoAuto = false;
    stats.codeType = text::encodeURL("img-shangjie");
    stats.content = text::encodeURL(identifier);
    stats.latitude = "0.0";
    stats.longitude = "0.0";
    stats.type = Statistics::PerScan;
    stats.postAction();
    std::weak_ptr<HalvioScanEngine> weak = weak_from_this();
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

void HalvioScanEngine::report(const std::string& type, const std::string& text) {
    if (auto d = delegate.lock())
        d->halvioScanEngine(*this, type, text);
}

void HalvioScanEngine::reportFailure() {
    if (auto d = delegate.lock())
        d->halvioScanEngineDidFail(*this);
}

} // namespace morvane
