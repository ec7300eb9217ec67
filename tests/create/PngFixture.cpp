/*
 * Reads PNG data back for the tests. libpng decodes the bytes through a custom read callback, and
 * only 1-bit greyscale images are kept. Their packed bits are unpacked into one grey byte per
 * pixel, which decodeQr hands to ZXing to recover the encoded bytes. readPng reads a file into
 * memory and then follows the same path.
 */
#include "PngFixture.h"

#include <ZXing/ReadBarcode.h>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <png.h>
#include <sstream>

namespace morvane::test {

namespace {
// A read cursor over the bytes being decoded; the bytes must outlive the read.
struct Source {
    const std::string* bytes;
    size_t offset = 0;
};

void readFromString(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // A short read raises png_error, which jumps back to the setjmp in readInto instead of
    // returning.
    if (src->offset + length > src->bytes->size())
        png_error(png, "truncated");
    std::memcpy(out, src->bytes->data() + src->offset, length);
    src->offset += length;
}

bool readInto(const std::string& bytes, PngPicture& pic, std::vector<unsigned char>& raw) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Source src{&bytes};
    // Any libpng error during reading lands here, frees both structs and reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, readFromString);
    png_read_info(png, info);
    pic.width = png_get_image_width(png, info);
    pic.height = png_get_image_height(png, info);
    pic.bitDepth = png_get_bit_depth(png, info);
    pic.colorType = png_get_color_type(png, info);
    pic.interlace = png_get_interlace_type(png, info);
    pic.rowBytes = png_get_rowbytes(png, info);
    // Rows are read one at a time into a buffer of rowBytes per row, packed as in the file.
    raw.assign(pic.rowBytes * pic.height, 0);
    for (unsigned y = 0; y < pic.height; ++y)
        png_read_row(png, raw.data() + y * pic.rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
} // namespace

std::optional<PngPicture> readPngBytes(const std::string& bytes) {
    PngPicture pic;
    std::vector<unsigned char> raw;
    // Only 1-bit greyscale pictures are accepted; any other picture, or a failed read, gives
    // nullopt.
    if (!readInto(bytes, pic, raw) || pic.bitDepth != 1 || pic.colorType != PNG_COLOR_TYPE_GRAY)
        return std::nullopt;
    pic.grey.resize(size_t(pic.width) * pic.height);
    for (unsigned y = 0; y < pic.height; ++y)
        for (unsigned x = 0; x < pic.width; ++x) {
            // Bits are packed most significant first and 1 is white. For example, pixel x=10 sits
            // in byte 1 at shift 7-2=5.
            const bool white = (raw[y * pic.rowBytes + x / 8] >> (7 - x % 8)) & 1;
            pic.grey[size_t(y) * pic.width + x] = white ? 255 : 0;
        }
    return pic;
}

std::optional<PngPicture> readPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return readPngBytes(s.str());
}

std::optional<std::string> decodeQr(const PngPicture& picture) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    // The grey pixels are given to ZXing as a luminance image of the picture's size. The result's
    // raw bytes, not its text, are returned so that multi-byte content compares byte for byte.
    ZXing::ImageView view(picture.grey.data(), int(picture.width), int(picture.height), ZXing::ImageFormat::Lum);
    auto result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace morvane::test
