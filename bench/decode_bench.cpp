// Frame timings of the scan engine (modes 3 and 4) against the bare zbar and ZXing calls
// on the same 640 × 480 camera crop; and, with --bare-zxing FORMATS FILE..., the bare
// ZXing call that bench/decode_rate.py compares the still-picture decode with.
#define ZX_USE_UTF8 1
// zbar first: its C++ wrappers declare names that ZXing's headers define as macros.
#include <zbar.h>

#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/HalvioScanEngine.h"
#include "app/Launch.h"
#include "platform/Environment.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>

using namespace morvane;

namespace {

Image paint(const ZXing::BitMatrix& bits) {
    Image img = Image::make(bits.width(), bits.height(), PixelFormat::BGRA32, 255);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                std::fill_n(img.row(y) + x * 4, 3, 0);
    return img;
}

// A camera-like background: smooth shading with sensor noise.
Image background() {
    Image img = Image::make(640, 480, PixelFormat::BGRA32, 255);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int v = 90 + (x * 80) / 640 + (y * 50) / 480 + noise(rng);
            std::fill_n(img.row(y) + x * 4, 3, static_cast<uint8_t>(std::clamp(v, 0, 255)));
        }
    return img;
}

CameraFrame frameWith(const std::optional<Image>& code) {
    Image whole = background();
    if (code) {
        const int x0 = 400 - code->width / 2, y0 = 293 - code->height / 2;
        for (int y = 0; y < code->height; ++y)
            std::copy(code->row(y), code->row(y) + code->width * 4, whole.row(y0 + y) + x0 * 4);
    }
    return CameraFrameCrop::frameFromImage(whole);
}

struct Frames {
    CameraFrame qr = frameWith(paint(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                         .setMargin(4)
                                         .encode("https://example.com/item?id=6901234567892", 180, 180)));
    CameraFrame ean = frameWith(
        paint(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).setMargin(10).encode("6901234567892", 320, 140)));
    CameraFrame none = frameWith(std::nullopt);
    Image crop(const CameraFrame& f) const { return CameraFrameCrop::prepare(f); }
};

Frames& frames() {
    static Frames f;
    return f;
}

const CameraFrame& frameNamed(int which) {
    return which == 0 ? frames().qr : which == 1 ? frames().ean : frames().none;
}

struct Sink : HalvioScanEngineDelegate {
    int codes = 0, failures = 0;
    void halvioScanEngine(HalvioScanEngine&, const std::string&, const std::string&) override { ++codes; }
    void halvioScanEngineDidFail(HalvioScanEngine&) override { ++failures; }
};

void checkCodes(benchmark::State& state, int codes, bool expectCode) {
    if ((codes > 0) != expectCode)
        state.SkipWithError("unexpected outcome");
}

// The engine on a frame in a mode: the crop as the camera screen prepared it.
void BM_Engine(benchmark::State& state, int mode, int which) {
    const CameraFrame& frame = frameNamed(which);
    const Image picture = frames().crop(frame);
    auto sink = std::make_shared<Sink>();
    for (auto _ : state) {
        state.PauseTiming();
        Image crop = picture; // the camera screen makes a new crop for every frame
        state.ResumeTiming();
        auto engine = HalvioScanEngine::create(); // a decoder that already succeeded is dropped
        engine->delegate = sink;
        engine->getResultWithImage(std::move(crop), frame, mode);
        env().loop().runUntilIdle();
    }
    checkCodes(state, sink->codes, which != 2 && ((mode == 4) == (which == 0)));
}

// The bare ZXing QR call on the same crop (plain settings, local-average binarizer).
void BM_BareZXing(benchmark::State& state, int which) {
    const Image picture = frames().crop(frameNamed(which));
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::QRCode)
                           .setBinarizer(ZXing::Binarizer::LocalAverage)
                           .setTryHarder(false)
                           .setTryRotate(false)
                           .setTryDownscale(false);
    int codes = 0;
    for (auto _ : state) {
        ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::BGRX,
                              picture.bytesPerRow);
        codes += ZXing::ReadBarcode(view, hints).isValid();
    }
    checkCodes(state, codes, which == 0);
}

// The bare ZXing call for every linear format on the same crop, rows and columns (the
// barcode may stand either way in the frame, and zbar scans both too).
void BM_BareZXingLinear(benchmark::State& state, int which) {
    const Image picture = frames().crop(frameNamed(which));
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::LinearCodes)
                           .setBinarizer(ZXing::Binarizer::LocalAverage)
                           .setTryHarder(false)
                           .setTryRotate(true)
                           .setTryDownscale(false);
    int codes = 0;
    for (auto _ : state) {
        ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::BGRX,
                              picture.bytesPerRow);
        codes += ZXing::ReadBarcode(view, hints).isValid();
    }
    checkCodes(state, codes, which == 1);
}

// The bare ZXing call for every two-dimensional format on the same crop.
void BM_BareZXingMatrix(benchmark::State& state, int which) {
    const Image picture = frames().crop(frameNamed(which));
    const auto hints =
        ZXing::DecodeHints()
            .setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::MicroQRCode |
                        ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::Aztec)
            .setBinarizer(ZXing::Binarizer::LocalAverage)
            .setTryHarder(false)
            .setTryRotate(false)
            .setTryDownscale(false);
    int codes = 0;
    for (auto _ : state) {
        ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::BGRX,
                              picture.bytesPerRow);
        codes += ZXing::ReadBarcode(view, hints).isValid();
    }
    checkCodes(state, codes, which == 0);
}

// The bare zbar call on the same crop: zbar converts the pixels to grey itself.
void BM_BareZbar(benchmark::State& state, int which) {
    using namespace zbar;
    const morvane::Image picture = frames().crop(frameNamed(which));
    int codes = 0;
    for (auto _ : state) {
        zbar_image_scanner_t* scanner = zbar_image_scanner_create();
        zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
        zbar_image_scanner_set_config(scanner, ZBAR_EAN13, ZBAR_CFG_ENABLE, 1);
        zbar_image_scanner_set_config(scanner, ZBAR_EAN8, ZBAR_CFG_ENABLE, 1);
        zbar_image_t* image = zbar_image_create();
        zbar_image_set_format(image, zbar_fourcc('B', 'G', 'R', '4'));
        zbar_image_set_size(image, picture.width, picture.height);
        zbar_image_set_data(image, picture.pixels.data(), picture.pixels.size(), nullptr);
        zbar_image_t* grey = zbar_image_convert(image, zbar_fourcc('Y', '8', '0', '0'));
        codes += zbar_scan_image(scanner, grey) == 1;
        zbar_image_destroy(grey);
        zbar_image_destroy(image);
        zbar_image_scanner_destroy(scanner);
    }
    checkCodes(state, codes, which == 1);
}

// The engine's own share of a QR frame: drawing the crop upright into the grey subset.
void BM_SubsetOnly(benchmark::State& state) {
    const Image picture = frames().crop(frames().qr);
    for (auto _ : state) {
        Image g = imaging::drawGrey(picture, picture.displayWidth(), picture.displayHeight(),
                                    (picture.displayWidth() + 15) & ~15, 0, 0, picture.displayWidth(),
                                    picture.displayHeight());
        benchmark::DoNotOptimize(g.pixels.data());
    }
}
BENCHMARK(BM_SubsetOnly);

// The bare ZXing QR call on the upright grey subset itself.
void BM_BareZXingOnSubset(benchmark::State& state, int which) {
    const Image picture = frames().crop(frameNamed(which));
    const Image g =
        imaging::drawGrey(picture, picture.displayWidth(), picture.displayHeight(), (picture.displayWidth() + 15) & ~15,
                          0, 0, picture.displayWidth(), picture.displayHeight());
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::QRCode)
                           .setBinarizer(ZXing::Binarizer::LocalAverage)
                           .setTryHarder(false)
                           .setTryRotate(false)
                           .setTryDownscale(false);
    for (auto _ : state) {
        ZXing::ImageView view(g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum, g.bytesPerRow);
        benchmark::DoNotOptimize(ZXing::ReadBarcode(view, hints).isValid());
    }
}
BENCHMARK_CAPTURE(BM_BareZXingOnSubset, qr, 0);

// Frame kinds: 0 QR code, 1 EAN-13, 2 no code.
BENCHMARK_CAPTURE(BM_Engine, mode4_qr, 4, 0);
BENCHMARK_CAPTURE(BM_BareZXing, qr, 0);
BENCHMARK_CAPTURE(BM_BareZXingMatrix, qr, 0);
BENCHMARK_CAPTURE(BM_Engine, mode4_nocode, 4, 2);
BENCHMARK_CAPTURE(BM_BareZXing, nocode, 2);
BENCHMARK_CAPTURE(BM_BareZXingMatrix, nocode, 2);
BENCHMARK_CAPTURE(BM_Engine, mode3_ean, 3, 1);
BENCHMARK_CAPTURE(BM_BareZbar, ean, 1);
BENCHMARK_CAPTURE(BM_BareZXingLinear, ean, 1);
BENCHMARK_CAPTURE(BM_Engine, mode3_nocode, 3, 2);
BENCHMARK_CAPTURE(BM_BareZbar, nocode, 2);
BENCHMARK_CAPTURE(BM_BareZXingLinear, nocode, 2);

// --bare-zxing FORMATS FILE...: "original" (QR, EAN-13, EAN-8) or "all" (every format,
// Codabar with its start and stop characters).
int bareZXing(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const bool all = std::strcmp(argv[2], "all") == 0;
    const auto hints =
        ZXing::DecodeHints()
            .setFormats(all ? ZXing::BarcodeFormats(ZXing::BarcodeFormat::Any)
                            : ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8)
            .setBinarizer(ZXing::Binarizer::LocalAverage)
            .setReturnCodabarStartEnd(true)
            .setTryHarder(true);
    for (int i = 3; i < argc; ++i) {
        nlohmann::json line = {{"file", argv[i]}, {"text", nullptr}};
        ImageLoad load = imaging::readFile(argv[i]);
        if (load) {
            const Image& p = *load.image;
            ZXing::ImageView view(p.pixels.data(), p.width, p.height,
                                  p.format == PixelFormat::Grey8 ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::BGRX,
                                  p.bytesPerRow);
            auto r = ZXing::ReadBarcode(view, hints);
            if (r.isValid())
                line["text"] = r.text();
        }
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-zxing") == 0)
        return bareZXing(argc, argv);
    char dir[] = "/tmp/morvane-bench-XXXXXX";
    if (!::mkdtemp(dir))
        return 1;
    installClient(Paths::at(dir, MORVANE_TEST_RESOURCES));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Environment::uninstall();
    std::filesystem::remove_all(dir);
    return 0;
}
