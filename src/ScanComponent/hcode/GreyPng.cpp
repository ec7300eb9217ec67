/*
 * Saves and loads 8-bit grey PNG images through libpng. Each libpng sequence runs inside a helper
 * that arms its own setjmp, so a libpng error makes that helper return false. writeGreyPng builds
 * the picture in a ".part" file and renames it into place only when every step succeeded.
 * readGreyPng checks the header and the pixel limit before it allocates the image, then decodes
 * the rows straight into it.
 */
#include "ScanComponent/hcode/GreyPng.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <png.h>

namespace morvane::hcode {
namespace {

// Deleter for unique_ptr, so every early return closes the file.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// All libpng calls sit in plain functions with no C++ object that a longjmp could skip.
bool writeRows(png_structp png, png_infop info, FILE* fp, const GreyImage& image) {
    // From here on libpng longjmps back to this point on any error, and the helper returns false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width);
    png_write_end(png, info);
    return true;
}

bool readHeader(png_structp png, png_infop info, FILE* fp, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, fp);
    png_read_info(png, info);
    // These transforms turn palette, low-depth, 16-bit, alpha and colour input into one 8-bit grey
    // channel. The 1 converts colour without warning or error, and -1 keeps libpng's default
    // weights.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // These values are read after png_read_update_info, so they describe the transformed output,
    // and any other layout is refused.
    return png_get_channels(png, info) == 1 && png_get_bit_depth(png, info) == 8;
}

bool readRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

} // namespace

bool writeGreyPng(const GreyImage& image, const std::string& path) {
    // The pixel count must equal width times height, because rows are written from the buffer at
    // fixed offsets.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return false;
    const std::string partial = path + ".part";
    bool ok = false;
    {
        // The inner block ends the file's lifetime, which closes it before the rename or removal
        // below.
        std::unique_ptr<FILE, FileCloser> fp(std::fopen(partial.c_str(), "wb"));
        if (!fp)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (png && info)
            ok = writeRows(png, info, fp.get(), image);
        png_destroy_write_struct(&png, &info);
        ok = ok && std::fflush(fp.get()) == 0;
    }
    std::error_code ec;
    if (ok)
        std::filesystem::rename(partial, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

std::optional<GreyImage> readGreyPng(const std::string& path, long maxPixels) {
    std::unique_ptr<FILE, FileCloser> fp(std::fopen(path.c_str(), "rb"));
    if (!fp)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::optional<GreyImage> result;
    png_uint_32 width = 0, height = 0;
    if (png && info && readHeader(png, info, fp.get(), &width, &height) && width > 0 && height > 0 &&
        static_cast<long>(width) * static_cast<long>(height) <= maxPixels) {
        GreyImage image;
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.pixels.resize(static_cast<size_t>(width) * height);
        // The row pointers point into pixels, so libpng decodes into the result without a copy.
        // The result is set only when every row was read.
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = image.pixels.data() + static_cast<size_t>(y) * width;
        if (readRows(png, info, rows.data()))
            result = std::move(image);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

} // namespace morvane::hcode
