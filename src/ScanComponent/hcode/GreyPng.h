#pragma once
#include "ScanComponent/hcode/HcodeWriter.h"

#include <optional>
#include <string>

namespace morvane::hcode {

// 8-bit grey PNG files for H-code pictures. The file is written beside its target and
// renamed over it, so a failed write leaves no half picture behind.
bool writeGreyPng(const GreyImage& image, const std::string& path);
// Any PNG read back as 8-bit grey; nothing when the file is not a readable PNG or is
// larger than maxPixels.
std::optional<GreyImage> readGreyPng(const std::string& path, long maxPixels = 16L * 1024 * 1024);

} // namespace morvane::hcode
