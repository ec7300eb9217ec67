#include "ScanComponent/DecodeImage.h"

#include "ScanComponent/CodeFormats.h"
#include "ScanComponent/InvertedPicture.h"
#include "ScanComponent/MultiFormatReader.h"
#include "ScanComponent/ZXingDecoder.h"
#include "ScanComponent/ZbarReader.h"
#include "platform/Environment.h"

#include <algorithm>

namespace morvane {

namespace {

// The picture inside a white margin: a code printed or cut right to the edge of the
// picture lacks the quiet zone the finder patterns are told apart by.
int quietZoneMargin(const Image& grey) {
    return std::max(16, std::min(grey.width, grey.height) / 10);
}

Image withQuietZone(const Image& grey) {
    const int margin = quietZoneMargin(grey);
    Image out = Image::make(grey.width + 2 * margin, grey.height + 2 * margin, PixelFormat::Grey8);
    std::fill(out.pixels.begin(), out.pixels.end(), uint8_t(255));
    for (int y = 0; y < grey.height; ++y)
        std::copy_n(grey.row(y), grey.width, out.row(y + margin) + margin);
    return out;
}

// Each pixel the darkest of its 3×3 neighbourhood: dark modules grow by a pixel, so
// modules drawn as dots, or thinned by bright print, touch their neighbours again.
Image withModulesGrown(const Image& grey) {
    const int w = grey.width, h = grey.height;
    Image rows = Image::make(w, h, PixelFormat::Grey8);
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = grey.row(y);
        uint8_t* out = rows.row(y);
        for (int x = 0; x < w; ++x)
            out[x] = std::min({in[std::max(x - 1, 0)], in[x], in[std::min(x + 1, w - 1)]});
    }
    Image out = Image::make(w, h, PixelFormat::Grey8);
    for (int y = 0; y < h; ++y) {
        const uint8_t* up = rows.row(std::max(y - 1, 0));
        const uint8_t* mid = rows.row(y);
        const uint8_t* down = rows.row(std::min(y + 1, h - 1));
        uint8_t* dst = out.row(y);
        for (int x = 0; x < w; ++x)
            dst[x] = std::min({up[x], mid[x], down[x]});
    }
    return out;
}

GreyView viewOf(const Image& grey) {
    return {grey.pixels.data(), grey.width, grey.height, grey.bytesPerRow};
}

} // namespace

std::shared_ptr<DecodeImage> DecodeImage::decodeWithImage(Image image) {
    return std::shared_ptr<DecodeImage>(new DecodeImage(std::move(image)));
}

void DecodeImage::startDecode() {
    finished_ = false;
    auto self = shared_from_this();
    env().pool().submit([self, &loop = env().loop()] {
        self->decodeNow();
        loop.post([self] {
            auto d = self->delegate.lock();
            if (!d)
                return;
            if (self->result)
                d->didDecodeImage(*self);
            else
                d->decodeImageError();
        });
    });
}

void DecodeImage::decodeNow() {
    result.reset();
    codeType.clear();
    format.clear();
    qrcodeDecode();
    if (!result)
        zbarDecode();
    if (!result)
        fallbackDecode();
    finished_ = true;
}

void DecodeImage::take(const TwoDDecoderResult& code) {
    codeType = CodeFormats::codeType(code.format);
    format = code.format;
    result = code.text;
}

void DecodeImage::qrcodeDecode() {
    auto found = ZXingDecoder::create()->decodeImageQrcodeReader(image);
    if (found) {
        codeType = (*found)["type"];
        result = (*found)["data"];
        format = (*found)["format"];
    } else {
        result.reset();
    }
}

void DecodeImage::zbarDecode() {
    auto scan = ZbarReader::scan(image);
    zbarSymbols_ = scan.symbols;
    if (scan.digits) {
        codeType = "onedcode";
        result = *scan.digits;
        format = scan.format;
    } else if (scan.symbols == 1 && scan.all.size() == 1 && scan.all.front().format == "UPC-E" &&
               CodeFormats::everyFormat()) {
        take(scan.all.front()); // in its EAN-13 form
    }
}

// Only ever turns "nothing found" into a code: the QR reader on every pixel, then
// working harder, then with one threshold for the whole picture, then with a quiet zone
// added and with the dark modules grown, and ZXing's barcode reader when zbar saw no
// symbol at all (two barcodes in one picture stay unread) and exactly one barcode is found.
void DecodeImage::fallbackDecode() {
    const Image grey = imaging::grey(imaging::upright(image));
    if (grey.empty())
        return;
    const GreyView view = viewOf(grey);
    const bool shrunk = std::min(grey.width, grey.height) > ZXingDecoder::kSubsetSide;
    std::optional<TwoDDecoderResult> qr;
    if (shrunk)
        qr = QRCodeReader(false).decode(view, nullptr);
    if (!qr)
        qr = QRCodeReader(true).decode(view, nullptr);
    if (!qr)
        qr = QRCodeReader(true, true).decode(view, nullptr);
    if (!qr)
        qr = QRCodeReader(true).decode(viewOf(withQuietZone(grey)), nullptr);
    if (!qr)
        qr = QRCodeReader(true).decode(viewOf(withModulesGrown(grey)), nullptr);
    if (qr) {
        take(*qr);
        return;
    }
    if (zbarSymbols_ == 0 && smallBarcodeDecode(grey))
        return;
    if (!CodeFormats::everyFormat())
        return;
    // Codes printed or cut without a quiet zone (DataMatrix above all) are read in a white
    // margin; light-on-dark ones inverted, in the same margin.
    otherFormatsDecode(grey, false);
    if (!result)
        otherFormatsDecode(withQuietZone(grey), false);
    if (!result)
        otherFormatsDecode(withQuietZone(invertedPicture(grey)), true);
}

// A barcode photographed small and cut close (a product picture 150 to 250 pixels wide
// with little or no quiet zone): zbar on the picture in a white margin, then on that
// margin picture at twice the size (zbar wants more than a pixel and a half per bar),
// then ZXing's EAN reader working hard on both. Each reading takes exactly one barcode.
bool DecodeImage::smallBarcodeDecode(const Image& grey) {
    std::vector<Image> pictures = {grey};
    if (std::min(grey.width, grey.height) < kSmallSide) {
        Image padded = withQuietZone(grey);
        Image doubled = imaging::scale(padded, padded.width * 2, padded.height * 2, true);
        for (const Image* p : {&padded, &doubled}) {
            auto scan = ZbarReader::scan(*p);
            if (scan.symbols > 1)
                return false;
            if (scan.digits) {
                take({*scan.digits, {}, scan.format});
                return true;
            }
        }
        pictures.push_back(std::move(padded));
        pictures.push_back(std::move(doubled));
    }
    for (const Image& p : pictures) {
        auto eans = MultiFormatReader(MultiFormatReader::Formats::Ean, true).readAll(viewOf(p));
        if (eans.size() > 1)
            return false;
        if (eans.size() == 1) {
            take(eans.front());
            return true;
        }
    }
    return false;
}

// Exactly one code of any format (two barcodes side by side stay unread, as in the
// original reading): ZXing working hard, else zbar's linear readers. On an inverted
// picture the QR reader goes first, as on a plain one.
void DecodeImage::otherFormatsDecode(const Image& grey, bool inverted) {
    if (zbarSymbols_ > 1)
        return;
    const GreyView view = viewOf(grey);
    if (inverted)
        if (auto qr = QRCodeReader(true).decode(view, nullptr)) {
            take(*qr);
            return;
        }
    auto codes = MultiFormatReader(MultiFormatReader::Formats::Every, true).readAll(view);
    if (codes.size() == 1) {
        take(codes.front());
        return;
    }
    if (!codes.empty())
        return;
    auto scan = ZbarReader::scan(grey, ZbarReader::Symbologies::Linear);
    if (scan.digits)
        take({*scan.digits, {}, scan.format});
}

std::vector<TwoDDecoderResult> DecodeImage::readAll(const Image& picture) {
    const Image grey = imaging::grey(imaging::upright(picture));
    if (grey.empty())
        return {};
    const auto formats =
        CodeFormats::everyFormat() ? MultiFormatReader::Formats::Every : MultiFormatReader::Formats::Original;
    auto readIn = [&](const Image& g) {
        std::vector<TwoDDecoderResult> codes = MultiFormatReader(formats, true).readAll(viewOf(g));
        // zbar's linear readers add what ZXing missed (the same code is listed once).
        const auto symbologies =
            CodeFormats::everyFormat() ? ZbarReader::Symbologies::Linear : ZbarReader::Symbologies::Ean;
        for (auto& code : ZbarReader::scan(g, symbologies).all) {
            if (code.format.empty() || code.format == "ISBN-10")
                continue;
            const bool known = std::any_of(codes.begin(), codes.end(), [&](const TwoDDecoderResult& c) {
                return c.text == code.text && c.format == code.format;
            });
            if (!known)
                codes.push_back(std::move(code));
        }
        return codes;
    };
    auto codes = readIn(grey);
    if (!codes.empty() || !CodeFormats::everyFormat())
        return codes;
    // Codes without a quiet zone, then light-on-dark ones, in a white margin; their
    // corners are given in the picture's own pixels.
    codes = readIn(withQuietZone(grey));
    if (codes.empty())
        codes = readIn(withQuietZone(invertedPicture(grey)));
    const auto margin = static_cast<float>(quietZoneMargin(grey));
    for (auto& code : codes)
        for (auto& p : code.points)
            p = {p.x - margin, p.y - margin};
    return codes;
}

} // namespace morvane
