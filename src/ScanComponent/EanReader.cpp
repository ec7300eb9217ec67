#include "ScanComponent/EanReader.h"

#include "ScanComponent/DecoderModule.h"

namespace morvane {

namespace {
void collect(void* context, const char* text, size_t length, const float*, int) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(text, length);
}
} // namespace

std::vector<std::string> EanReader::readAll(const GreyView& grey) {
    std::vector<std::string> texts;
    const MorvaneDecoders* decoders = decoderModule();
    if (!decoders || !grey.data || grey.width <= 0 || grey.height <= 0)
        return texts;
    const MorvaneGrey view{grey.data, grey.width, grey.height, grey.bytesPerRow};
    decoders->readEan(&view, collect, &texts);
    return texts;
}

} // namespace morvane
