#pragma once
#include "platform/CameraFrame.h"
#include "platform/Imaging.h"

#include <string>

namespace morvane::test {

// Pictures of codes made in memory: black on white, BGRA.
// The bytes as they are in one 8-bit segment (no ECI marker).
Image qrPicture(const std::string& text, int moduleSize = 4);
// The bytes in one 8-bit segment after an ECI marker naming their character set.
Image qrPictureWithEci(const std::string& bytes, unsigned eci, int moduleSize = 4);
// kind: "ean13", "ean8", "upce", "upca", "code128" (ZXing's writer).
Image barcodePicture(const std::string& kind, const std::string& contents, int width = 300, int height = 120);
Image whitePicture(int width, int height);
// Copies `src` (upright) into `dst` at (x, y), clipped.
void paste(Image& dst, const Image& src, int x, int y);
// A 640 × 480 camera frame with `content` centred in the part the camera screen crops.
CameraFrame frameWith(const Image& content);
CameraFrame blankFrame();

} // namespace morvane::test
