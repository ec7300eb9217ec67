#pragma once
#include "ScanComponent/FormatReader.h"

#include <ZXing/ImageView.h>

namespace morvane {

// A grey view as ZXing's readers take it (no copy).
inline ZXing::ImageView zxingView(const GreyView& grey) {
    return ZXing::ImageView(grey.data, grey.width, grey.height, ZXing::ImageFormat::Lum, grey.bytesPerRow);
}

} // namespace morvane
