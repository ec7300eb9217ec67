// PNG (libpng's simplified API) and JPEG (libjpeg-turbo) reading and writing.
#include "platform/FileProblem.h"
#include "platform/FileUtil.h"
#include "platform/Imaging.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace morvane::imaging {
namespace {

// The limit is shown in whole megapixels, with integer division.
std::string megapixels(int64_t w, int64_t h) {
    return "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels exceeds the limit of " +
           std::to_string(kMaxPixels / 1'000'000) + " megapixels";
}

// Compares all 8 bytes of the PNG signature.
bool isPng(const std::string& b) {
    return b.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(b.data()), 0, 8) == 0;
}
// A JPEG starts with the SOI marker FF D8 followed by the FF of the next marker.
bool isJpeg(const std::string& b) {
    return b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
           static_cast<uint8_t>(b[2]) == 0xFF;
}

// Whether every chunk of a PNG fits in the bytes there are. libpng takes a chunk's
// buffer at its stated length before it finds the data missing, so a file of a few
// hundred bytes stating a 2 GB text chunk would cost 2 GB of memory.
bool pngChunksFit(const std::string& b) {
    // The scan starts after the 8-byte signature.
    size_t at = 8; // the signature
    // The check below keeps `at` at or below size, so this subtraction never wraps.
    while (b.size() - at >= 8) {
        const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + at;
        // The big-endian length is read as 64 bits, so adding 12 cannot overflow: a stated
        // 0xFFFFFFFF fails the size check.
        const uint64_t length = (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
        if (length + 12 > b.size() - at) // length, type, data and CRC
            return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0)
            return true;
        // Example: IHDR with length 13 occupies 25 bytes, so the next chunk starts at 8 + 25 = 33.
        at += 12 + length;
    }
    // Trailing bytes shorter than a chunk header, or a file without IEND, are left for libpng to
    // judge.
    return true;
}

ImageLoad decodePng(const std::string& bytes) {
    ImageLoad load;
    if (!pngChunksFit(bytes)) {
        load.error = "corrupt or truncated PNG: a chunk runs past the end of the file";
        return load;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        load.error = std::string("corrupt PNG: ") + png.message;
        return load;
    }
    // The product is taken in 64 bits and checked before the pixel buffer is allocated.
    if (static_cast<int64_t>(png.width) * png.height > kMaxPixels) {
        load.error = megapixels(png.width, png.height);
        png_image_free(&png);
        return load;
    }
    // Only grey without alpha stays one byte per pixel; everything else, including grey with
    // alpha, becomes BGRA.
    const bool greyFile = (png.format & PNG_FORMAT_FLAG_COLOR) == 0 && (png.format & PNG_FORMAT_FLAG_ALPHA) == 0;
    png.format = greyFile ? PNG_FORMAT_GRAY : PNG_FORMAT_BGRA;
    Image img = Image::make(static_cast<int>(png.width), static_cast<int>(png.height),
                            greyFile ? PixelFormat::Grey8 : PixelFormat::BGRA32);
    // Transparent pixels are shown over white, as a photo viewer shows them.
    png_color white{255, 255, 255};
    // Rows are written at the image's own stride.
    if (!png_image_finish_read(&png, greyFile ? nullptr : &white, img.pixels.data(), img.bytesPerRow, nullptr)) {
        load.error = std::string("corrupt or truncated PNG: ") + png.message;
        png_image_free(&png);
        return load;
    }
    if (!greyFile) {
        // The background colour is only used for a file without alpha; composite ours.
        for (size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
            const unsigned a = img.pixels[i + 3];
            for (int c = 0; c < 3; ++c)
                img.pixels[i + c] = static_cast<uint8_t>((img.pixels[i + c] * a + 255 * (255 - a) + 127) / 255);
            img.pixels[i + 3] = 255;
        }
    }
    load.image = std::move(img);
    return load;
}

// `mgr` must stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
// pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg expects error_exit never to return; this jumps back to the setjmp of the decode or
// encode under way.
void jpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Replaces the default message output, so warnings print nothing; a negative level is a warning.
void jpegMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    // A file that ends early still decodes (the rest is filled in), but it is not the picture.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->truncated = true;
}

ImageLoad decodeJpeg(const std::string& bytes) {
    ImageLoad load;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegMessage;
    Image img; // declared before the jump point, so it is destroyed normally
    // Non-zero when jpegFail jumped back; the libjpeg state is torn down before the error is
    // returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        load.error = std::string("corrupt JPEG: ") + err.message;
        return load;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    // Header errors, including a stream with no picture, jump to the handler above.
    jpeg_read_header(&cinfo, TRUE);
    // Checked before decompression allocates anything sized by the picture.
    if (static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        load.error = megapixels(cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return load;
    }
    const bool greyFile = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // JCS_EXT_BGRA is libjpeg-turbo's extension that writes straight into BGRA rows.
    cinfo.out_color_space = greyFile ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    img = Image::make(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                      greyFile ? PixelFormat::Grey8 : PixelFormat::BGRA32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = img.row(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Checked only after decoding completes, because a truncated file still decodes to the end.
    if (err.truncated) {
        load.error = "truncated JPEG: the file ends before the picture does";
        return load;
    }
    if (!greyFile)
        for (size_t i = 3; i < img.pixels.size(); i += 4)
            img.pixels[i] = 255;
    // The EXIF orientation is recorded on the image and then handed to upright.
    img.orientation = jpegOrientation(bytes);
    load.image = upright(img);
    return load;
}

uint16_t read16(const uint8_t* p, bool little) {
    // The bytes 12 01 read little-endian give 0x0112 and read big-endian give 0x1201.
    return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
}
uint32_t read32(const uint8_t* p, bool little) {
    return little ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24
                  : static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The orientation tag (0x0112) of IFD0 in an EXIF block ("Exif\0\0" + TIFF data).
Orientation exifOrientation(const uint8_t* data, size_t size) {
    // 14 bytes cover the 6-byte "Exif\0\0" header plus the 8-byte TIFF header (byte order, magic,
    // IFD offset).
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return Orientation::Up;
    const uint8_t* tiff = data + 6;
    const size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return Orientation::Up;
    // The offset counts from the start of the TIFF data, not the EXIF block.
    const uint32_t ifd = read32(tiff + 4, little);
    // The two bytes of the entry count must be present.
    if (ifd > n || n - ifd < 2)
        return Orientation::Up;
    const uint16_t count = read16(tiff + ifd, little);
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry has 12 bytes: tag (2), type (2), count (4) and value (4). A SHORT value sits
        // in the first 2 bytes of the value field, at offset 8.
        const size_t at = ifd + 2 + static_cast<size_t>(i) * 12;
        if (at + 12 > n)
            break;
        if (read16(tiff + at, little) == 0x0112) {
            const uint16_t v = read16(tiff + at + 8, little);
            // Only the eight defined orientations are taken; any other value counts as upright.
            return v >= 1 && v <= 8 ? static_cast<Orientation>(v) : Orientation::Up;
        }
    }
    return Orientation::Up;
}

// libpng's write callback appends each block to the string passed as its I/O pointer.
void writePngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

} // namespace

Orientation jpegOrientation(const std::string& bytes) {
    // Walk the markers up to the first scan; APP1 holds EXIF.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    // Skips the 2-byte SOI marker.
    size_t i = 2;
    // The walk stops at the first byte that is not a marker start.
    while (i + 4 <= bytes.size() && b[i] == 0xFF) {
        const uint8_t marker = b[i + 1];
        // Start of scan or end of image: no header segment follows.
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The length counts itself but not the marker: FF E1 00 10 gives 16, so the segment spans
        // 18 bytes from `i`.
        const size_t len = static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
        if (len < 2 || i + 2 + len > bytes.size())
            break;
        if (marker == 0xE1) {
            // The payload starts after the marker and length bytes and runs for len - 2 bytes.
            Orientation o = exifOrientation(b + i + 4, len - 2);
            // An APP1 without a rotated orientation does not end the search; a later APP1 may
            // carry one.
            if (o != Orientation::Up)
                return o;
        }
        i += 2 + len;
    }
    return Orientation::Up;
}

ImageLoad decode(const std::string& bytes) {
    if (bytes.empty())
        return {std::nullopt, "empty file"};
    if (isPng(bytes))
        return decodePng(bytes);
    if (isJpeg(bytes))
        return decodeJpeg(bytes);
    return {std::nullopt, "not an image (neither PNG nor JPEG)"};
}

ImageLoad readFile(const std::filesystem::path& path) {
    std::error_code ec;
    // A folder is reported as such rather than as a read failure.
    if (std::filesystem::is_directory(path, ec))
        return {std::nullopt, "is a folder, not an image"};
    auto bytes = morvane::readFile(path);
    if (!bytes) {
        // readProblem gives the reason, with "read error" when it has none.
        const std::string why = readProblem(path);
        return {std::nullopt, "cannot read the file: " + (why.empty() ? std::string("read error") : why)};
    }
    return decode(*bytes);
}

std::string encodeJpeg(const Image& picture, int quality) {
    // Pixels are written upright, so the file carries no orientation tag.
    const Image up = upright(picture);
    if (up.empty())
        return {};
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest may already have allocated `out`; on failure it is freed and "" is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(up.width);
    cinfo.image_height = static_cast<JDIMENSION>(up.height);
    const bool g = up.format == PixelFormat::Grey8;
    cinfo.input_components = g ? 1 : 4;
    // BGRX input has 4 bytes per pixel, and the fourth byte is ignored.
    cinfo.in_color_space = g ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    // libjpeg's scale starts at 1: quality 0 asks for its lowest setting.
    jpeg_set_quality(&cinfo, std::max(1, std::min(100, quality)), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(up.row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

std::string encodePng(const Image& picture) {
    const Image up = upright(picture);
    if (up.empty())
        return {};
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    // libpng errors jump here, and both structs are released before "" is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, writePngBytes, nullptr);
    const bool g = up.format == PixelFormat::Grey8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(up.width), static_cast<png_uint_32>(up.height), 8,
                 g ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!g) {
        // Rows are given as BGRA; these transforms write them as RGB and drop the fourth byte.
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < up.height; ++y)
        png_write_row(png, up.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace morvane::imaging
