/*
 * Turns text into a QR picture. libqrencode encodes the text into a module matrix, and writePNG
 * draws it as a 1-bit grey PNG: each module is 6x6 pixels and a one-module white border surrounds
 * the code. A file is written under a temporary name beside its target and renamed into place; "-"
 * writes to standard output instead. Failures print a reason to standard error and come back as 0
 * or false.
 */
#include "create/QRCodeCreat.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <png.h>
#include <vector>

namespace morvane {

namespace {

// Deleter for unique_ptr, so the encoded symbol is freed on every return path.
struct QRcodeFree {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

// Fills one pixel row from one module row: start all white (bits 1), then XOR each
// dark module's bit into its 6 pixels, most significant bit first, after the left
// quiet zone.
void buildRow(const unsigned char* modules, int width, unsigned char* row, size_t rowBytes) {
    // In a 1-bit grey PNG a set bit is white, so XOR with a dark bit clears it to black. For width
    // 21, the first module covers pixels 6..11 (pixel 6 is bit 1 of byte 0).
    std::memset(row, 0xff, rowBytes);
    int pixel = QRCodeCreat::kMargin * QRCodeCreat::kModuleSize;
    for (int x = 0; x < width; ++x) {
        // libqrencode marks a dark module by the lowest bit of its byte; the other bits carry no
        // colour.
        const unsigned dark = modules[x] & 1u;
        for (int i = 0; i < QRCodeCreat::kModuleSize; ++i, ++pixel)
            row[pixel / 8] ^= static_cast<unsigned char>(dark << (7 - pixel % 8));
    }
}

// All libpng calls, kept apart so that a longjmp out of libpng crosses no C++ object.
bool writeImage(png_structp png, png_infop info, FILE* fp, const QRcode* qrcode, unsigned char* row, size_t rowBytes,
                png_uint_32 realwidth) {
    // On a libpng error, control comes back here through longjmp and the function returns false.
    // Only plain pointers live in this frame, so no destructor is skipped.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, fp);
    png_set_IHDR(png, info, realwidth, realwidth, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    // 6 white rows on top, each module row repeated 6 times, 6 white rows below: for width 21 that
    // is 6+126+6 = 138 rows, equal to realwidth.
    std::memset(row, 0xff, rowBytes);
    for (int i = 0; i < QRCodeCreat::kMargin * QRCodeCreat::kModuleSize; ++i)
        png_write_row(png, row);
    for (int y = 0; y < qrcode->width; ++y) {
        buildRow(qrcode->data + static_cast<size_t>(y) * qrcode->width, qrcode->width, row, rowBytes);
        for (int i = 0; i < QRCodeCreat::kModuleSize; ++i)
            png_write_row(png, row);
    }
    // The row must be cleared again because the last module row left dark bits in it.
    std::memset(row, 0xff, rowBytes);
    for (int i = 0; i < QRCodeCreat::kMargin * QRCodeCreat::kModuleSize; ++i)
        png_write_row(png, row);
    png_write_end(png, info);
    return true;
}

} // namespace

bool QRCodeCreat::writePNG(const QRcode* qrcode, const std::string& outfile) {
    // A null or empty symbol is refused before any file is created.
    if (!qrcode || qrcode->width <= 0)
        return false;
    // Width 21 gives (21+2)*6 = 138 pixels per side.
    const png_uint_32 realwidth = static_cast<png_uint_32>((qrcode->width + kMargin * 2) * kModuleSize);
    // Rounded up to whole bytes: 138 pixels need 18 bytes, and the last 6 bits are padding.
    const size_t rowBytes = (realwidth + 7) / 8;
    std::vector<unsigned char> row;
    try {
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        std::fputs("Failed to allocate memory.\n", stderr);
        return false;
    }

    const bool toStdout = outfile == "-";
    // Standard output is written directly; any other target goes through a temporary sibling file.
    const std::string target = toStdout ? outfile : temporarySibling(outfile).string();
    FILE* fp = toStdout ? stdout : std::fopen(target.c_str(), "wb");
    if (!fp) {
        std::fprintf(stderr, "Failed to create file: %s\n", outfile.c_str());
        return false;
    }
    // Closes and deletes the temporary file so the target stays untouched. Standard output is left
    // open. Always yields false.
    auto abandon = [&] {
        if (!toStdout) {
            std::fclose(fp);
            std::remove(target.c_str());
        }
        return false;
    };

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        std::fputs("Failed to initialize PNG writer.\n", stderr);
        return abandon();
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        std::fputs("Failed to initialize PNG write.\n", stderr);
        // Without an info struct, only the write struct exists to destroy.
        png_destroy_write_struct(&png, nullptr);
        return abandon();
    }
    const bool written = writeImage(png, info, fp, qrcode, row.data(), rowBytes, realwidth);
    // The libpng structs are destroyed whether or not writing succeeded, before the file is closed
    // or removed.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        std::fputs("Failed to write PNG image.\n", stderr);
        return abandon();
    }
    // For standard output, success depends on whether the flush succeeds.
    if (toStdout)
        return std::fflush(stdout) == 0;
    // fclose can fail while writing buffered data; the partial temporary file is then deleted.
    if (std::fclose(fp) != 0) {
        std::remove(target.c_str());
        std::fputs("Failed to write PNG image.\n", stderr);
        return false;
    }
    // Only a fully written and closed file is renamed over the target; on POSIX, rename replaces
    // an existing file.
    if (std::rename(target.c_str(), outfile.c_str()) != 0) {
        std::remove(target.c_str());
        std::fprintf(stderr, "Failed to create file: %s\n", outfile.c_str());
        return false;
    }
    return true;
}

int QRCodeCreat::qrcodecreat(const std::string& content, const std::string& realpath) {
    // The encoder reads a C string: content past an embedded NUL would be dropped
    // silently, so such content is refused instead of rendering a different code.
    if (content.find('\0') != std::string::npos) {
        std::fputs("Failed to encode the input data: embedded NUL character\n", stderr);
        return 0;
    }
    // Version 0 lets the encoder pick the smallest version. Level L, 8-bit mode and case-sensitive
    // encoding are used. A null result means the content could not be encoded.
    std::unique_ptr<QRcode, QRcodeFree> qrcode(QRcode_encodeString(content.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!qrcode) {
        // errno is copied first because the following output calls may change it.
        const int err = errno;
        std::fprintf(stderr, "Failed to encode the input data: %s\n", std::strerror(err));
        return 0;
    }
    if (!writePNG(qrcode.get(), realpath))
        return 0;
    // A written symbol always has a positive width (21 for version 1), so 0 means failure.
    return qrcode->width;
}

std::filesystem::path QRCodeCreat::sharePath() {
    // Every rendering shares this one file, so each new rendering overwrites the previous one.
    return env().paths().documents / "share_imagepath.png";
}

int QRCodeCreat::renderShared(const std::string& content) {
    std::error_code ec;
    // Directory errors are ignored here; if the directory is missing, creating the file fails and
    // 0 is returned.
    std::filesystem::create_directories(env().paths().documents, ec);
    return qrcodecreat(content, sharePath().string());
}

} // namespace morvane
