/*
 * Builds test pictures in memory: white BGRA canvases, QR codes from libqrencode, 1-D barcodes
 * from ZXing's writer, and 640 × 480 camera frames holding a picture where the camera screen
 * crops. Every drawing path starts from whitePicture and marks ink through setPixel, so the
 * generated pictures have black ink on white with alpha 255 on every inked pixel. paste first
 * brings its source upright, and frameWith uses it to centre content in the viewed part of a
 * frame.
 */
#include "ScanComponent/CodeFixtures.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <memory>
#include <qrencode.h>
#include <stdexcept>

namespace morvane::test {

Image whitePicture(int width, int height) {
    return Image::make(width, height, PixelFormat::BGRA32, 255);
}

namespace {
// Writes v into the three colour bytes of pixel (x, y) and sets alpha to 255; it assumes 4 bytes
// per pixel and does not check bounds.
void setPixel(Image& img, int x, int y, uint8_t v) {
    std::fill_n(img.row(y) + x * 4, 3, v);
    img.row(y)[x * 4 + 3] = 255;
}
} // namespace

namespace {
// Draws each module whose low bit is set as a moduleSize square, offset by a 4-module quiet zone
// on every side. For example, a 21-module code at size 4 gives (21 + 8) * 4 = 116 pixels per side.
// Throws when the encoder returned null.
Image renderQr(const QRcode* code, int moduleSize) {
    if (!code)
        throw std::runtime_error("qrencode failed");
    const int quiet = 4;
    const int side = (code->width + 2 * quiet) * moduleSize;
    Image img = whitePicture(side, side);
    for (int my = 0; my < code->width; ++my)
        for (int mx = 0; mx < code->width; ++mx)
            if (code->data[my * code->width + mx] & 1)
                for (int y = 0; y < moduleSize; ++y)
                    for (int x = 0; x < moduleSize; ++x)
                        setPixel(img, (quiet + mx) * moduleSize + x, (quiet + my) * moduleSize + y, 0);
    return img;
}
} // namespace

Image qrPicture(const std::string& text, int moduleSize) {
    // The deleter frees the code even when renderQr throws; version 0 lets the library choose the
    // version, at error-correction level M.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                         &QRcode_free);
    return renderQr(code.get(), moduleSize);
}

Image qrPictureWithEci(const std::string& bytes, unsigned eci, int moduleSize) {
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
    // The input is built by hand so that an ECI header comes before the 8-bit segment; any failure
    // in creating or filling the input throws.
    if (!input || QRinput_appendECIheader(input.get(), eci) != 0 ||
        QRinput_append(input.get(), QR_MODE_8, static_cast<int>(bytes.size()),
                       reinterpret_cast<const unsigned char*>(bytes.data())) != 0)
        throw std::runtime_error("qrencode input failed");
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), &QRcode_free);
    return renderQr(code.get(), moduleSize);
}

Image barcodePicture(const std::string& kind, const std::string& contents, int width, int height) {
    // Any kind other than the four named ones is written as Code128.
    ZXing::BarcodeFormat format = kind == "ean13"  ? ZXing::BarcodeFormat::EAN13
                                  : kind == "ean8" ? ZXing::BarcodeFormat::EAN8
                                  : kind == "upce" ? ZXing::BarcodeFormat::UPCE
                                  : kind == "upca" ? ZXing::BarcodeFormat::UPCA
                                                   : ZXing::BarcodeFormat::Code128;
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(contents, width, height);
    // The picture takes the size of the writer's bit matrix, with each set bit drawn black.
    Image img = whitePicture(bits.width(), bits.height());
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                setPixel(img, x, y, 0);
    return img;
}

// Pixels that fall outside dst are skipped, so negative offsets or oversized sources are clipped.
// A Grey8 source is spread to three colour bytes with alpha 255; any other source is copied 4
// bytes per pixel.
void paste(Image& dst, const Image& src, int x0, int y0) {
    const Image up = imaging::upright(src);
    for (int y = 0; y < up.height; ++y)
        for (int x = 0; x < up.width; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height)
                continue;
            const uint8_t* s = up.row(y) + x * up.channels();
            if (up.format == PixelFormat::Grey8)
                setPixel(dst, dx, dy, s[0]);
            else
                std::copy(s, s + 4, dst.row(dy) + dx * 4);
        }
}

CameraFrame frameWith(const Image& content) {
    Image whole = whitePicture(640, 480);
    // The camera screen looks at x 160..640, y 133..453 of the landscape frame.
    paste(whole, content, 400 - content.width / 2, 293 - content.height / 2);
    CameraFrame frame;
    frame.width = 640;
    frame.height = 480;
    frame.bytesPerRow = whole.bytesPerRow;
    frame.bgra = std::move(whole.pixels);
    return frame;
}

// A frame with no code: a 1 × 1 white picture pasted on white.
CameraFrame blankFrame() {
    return frameWith(whitePicture(1, 1));
}

} // namespace morvane::test
