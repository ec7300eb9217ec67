// H-code decoding speed and peak heap per frame, against ZXing's QR reader on the same
// kind of 640 x 480 frame (the peer measured in the same run).
//   cmake --build build --target benchmarks && build/bench/hcode_bench
#include "ScanComponent/DecodeMotheds.h"
#include "ScanComponent/hcode/Hcode.h"
#include "ScanComponent/hcode/HcodeWriter.h"

#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>

// Heap accounting: every allocation of the process, so that one decode's peak can be read.
namespace {
// Current and peak bytes held, counted as malloc's usable size of each block rather than the size
// asked for, shared by every thread.
std::atomic<long> g_current{0}, g_peak{0};
void* counted(size_t n) {
    // A zero-byte request still gets a distinct block, as operator new requires.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    const long now = g_current += static_cast<long>(malloc_usable_size(p));
    long peak = g_peak.load();
    // Raises the peak only while this allocation's total exceeds it; a failed exchange reloads
    // peak, so a higher value from another thread wins.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void uncounted(void* p) {
    if (!p)
        return;
    g_current -= static_cast<long>(malloc_usable_size(p));
    std::free(p);
}
} // namespace
void* operator new(size_t n) {
    return counted(n);
}
void* operator new[](size_t n) {
    return counted(n);
}
// Every delete form routes here so that the current total falls back by exactly what the matching
// new added.
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    uncounted(p);
}

using namespace morvane;
using namespace morvane::hcode;

namespace {

constexpr int kWidth = 640, kHeight = 480;
const char* kText = "http://example.com/h?id=20261213";

// A module matrix printed at the frame's centre, turned by a few degrees.
std::vector<uint8_t> printInFrame(int modulesWide, const std::function<bool(int, int)>& dark, double moduleSize,
                                  double degrees) {
    std::vector<uint8_t> grey(kWidth * kHeight, 225);
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x + 0.5 - kWidth / 2.0, dy = y + 0.5 - kHeight / 2.0;
            // Rotates the pixel centre's offset from the frame centre by the angle, scales it to
            // modules and shifts by half the matrix so the matrix sits centred; pixel (320, 240)
            // at module size 7 maps to about modulesWide/2 on both axes.
            const double u = (c * dx + s * dy) / moduleSize + modulesWide / 2.0;
            const double v = (-s * dx + c * dy) / moduleSize + modulesWide / 2.0;
            if (u >= 0 && v >= 0 && u < modulesWide && v < modulesWide &&
                dark(static_cast<int>(v), static_cast<int>(u)))
                grey[y * kWidth + x] = 35;
        }
    return grey;
}

std::vector<uint8_t> hcodeFrame() {
    // Encoded once and reused for every frame built afterwards.
    static const auto m = *HcodeWriter::encode(kText);
    return printInFrame(
        m.width, [&](int r, int c) { return m.at(r, c) != 0; }, 7, 6);
}

std::vector<uint8_t> qrFrame() {
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString(kText, 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                  QRcode_free);
    const int w = qr->width;
    return printInFrame(
        w + 8,
        [&](int r, int c) {
            r -= 4, c -= 4;
            // The lowest bit of each libqrencode module byte marks it dark.
            return r >= 0 && c >= 0 && r < w && c < w && (qr->data[r * w + c] & 1);
        },
        5, 6);
}

// A frame without a code: blocks of grey levels like a cluttered scene.
std::vector<uint8_t> sceneFrame() {
    std::vector<uint8_t> grey(kWidth * kHeight);
    uint32_t state = 7;
    std::vector<uint8_t> cells((kWidth / 20) * (kHeight / 20));
    for (auto& v : cells) {
        // A linear congruential step; its top byte modulo 160 plus 60 gives a level from 60 to
        // 219, one per 20 × 20 pixel cell of a 32 × 24 grid.
        state = state * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(60 + (state >> 24) % 160);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            grey[y * kWidth + x] = cells[(y / 20) * (kWidth / 20) + x / 20];
    return grey;
}

bool hcodeDecode(const std::vector<uint8_t>& grey) {
    HcodeHandle* raw = nullptr;
    // The handle is made and destroyed on every call, so each timed decode and the measured peak
    // include setting it up.
    Hcode_Create(&raw, 800, 600);
    Hcode_Set_Origin(raw, 1);
    char out[1024];
    // length goes in as the capacity of out (1024), and a zero return counts as decoded.
    int length = sizeof out;
    const bool ok = Hcode_Decode_gray(raw, grey.data(), kWidth, kHeight, out, &length) == 0;
    Hcode_Destroy(raw);
    return ok;
}

bool zxingDecode(const std::vector<uint8_t>& grey) {
    ZXing::ImageView view(grey.data(), kWidth, kHeight, ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    return ZXing::ReadBarcode(view, hints).isValid();
}

template <bool (*Decode)(const std::vector<uint8_t>&)>
void run(benchmark::State& state, const std::vector<uint8_t>& frame, bool expectCode) {
    // One untimed decode first checks that the frame gives the expected outcome, so a broken frame
    // is skipped instead of timed.
    if (Decode(frame) != expectCode) {
        state.SkipWithError("unexpected decode result");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode(frame));
    // Measured after timing: the peak is reset to the current total, one more decode runs, and the
    // rise is reported, e.g. 10 MB held and a 12.5 MB peak give 2.5.
    const long base = g_current.load();
    g_peak = base;
    Decode(frame);
    state.counters["peak_heap_MB"] = static_cast<double>(g_peak.load() - base) / (1024.0 * 1024.0);
}

void BM_HcodeFrameWithCode(benchmark::State& s) {
    run<hcodeDecode>(s, hcodeFrame(), true);
}
void BM_HcodeFrameWithoutCode(benchmark::State& s) {
    run<hcodeDecode>(s, sceneFrame(), false);
}
void BM_ZXingQrFrameWithCode(benchmark::State& s) {
    run<zxingDecode>(s, qrFrame(), true);
}
void BM_ZXingQrFrameWithoutCode(benchmark::State& s) {
    run<zxingDecode>(s, sceneFrame(), false);
}
void BM_FrameEntryWithCode(benchmark::State& s) {
    const auto grey = hcodeFrame();
    CameraFrame frame{kWidth, kHeight, kWidth * 4, std::vector<uint8_t>(kWidth * kHeight * 4)};
    // The grey level goes into the blue, green and red bytes of each pixel; the fourth byte stays
    // 0.
    for (size_t i = 0; i < grey.size(); ++i)
        frame.bgra[i * 4] = frame.bgra[i * 4 + 1] = frame.bgra[i * 4 + 2] = grey[i];
    for (auto _ : s)
        benchmark::DoNotOptimize(DecodeMotheds::sharedInstance().hcodeDecodeGray(frame));
}

} // namespace

// Nine repetitions each, reported as mean, median and spread.
BENCHMARK(BM_HcodeFrameWithCode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HcodeFrameWithoutCode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZXingQrFrameWithCode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZXingQrFrameWithoutCode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameEntryWithCode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
