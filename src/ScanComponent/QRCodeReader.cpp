#include "ScanComponent/DecoderModule.h"
#include "ScanComponent/FormatReader.h"

namespace morvane {

namespace {
void keep(void* context, const char* text, size_t length, const float* points, int pointCount) {
    auto& out = *static_cast<TwoDDecoderResult*>(context);
    out.text.assign(text, length);
    for (int i = 0; i < pointCount; ++i)
        out.points.push_back({points[2 * i], points[2 * i + 1]});
}
} // namespace

std::optional<TwoDDecoderResult> QRCodeReader::decode(const GreyView& grey, const ResultPointCallback& callback) const {
    const MorvaneDecoders* decoders = decoderModule();
    if (!decoders || !grey.data || grey.width <= 0 || grey.height <= 0)
        return std::nullopt;
    const MorvaneGrey view{grey.data, grey.width, grey.height, grey.bytesPerRow};
    TwoDDecoderResult out;
    if (!decoders->readQr(&view, tryHarder_ ? 1 : 0, keep, &out))
        return std::nullopt;
    if (callback)
        for (const auto& point : out.points)
            callback(point);
    return out;
}

} // namespace morvane
