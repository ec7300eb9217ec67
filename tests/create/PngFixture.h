#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvane::test {

// A PNG as read back for checks: its header values and its pixels as 8-bit grey.
struct PngPicture {
    unsigned width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    size_t rowBytes = 0;
    std::vector<unsigned char> grey; // width*height, 0 black .. 255 white
    unsigned char at(unsigned x, unsigned y) const { return grey[size_t(y) * width + x]; }
};

std::optional<PngPicture> readPng(const std::filesystem::path& file);
std::optional<PngPicture> readPngBytes(const std::string& bytes);
// The raw bytes of the QR code ZXing finds in the picture (the local-average binarizer).
std::optional<std::string> decodeQr(const PngPicture& picture);

} // namespace morvane::test
