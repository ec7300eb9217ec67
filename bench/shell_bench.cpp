// The browser shell's share of a scan: from a grey frame arriving at the shell (as the
// browser posts it) to the result page's address being ready, beside the scan engine's
// own time for the same frame, median and 95th percentile over 100 frames; frames per
// second handled in mode 4 without a code; the process's resident memory over 10,000
// such frames.
#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/HalvioScanEngine.h"
#include "app/Launch.h"
#include "platform/Environment.h"
#include "shell/ShellServer.h"
#include "shell/ShellSession.h"
#include "update/ResourceCopy.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace morvane;

namespace {

using Clock = std::chrono::steady_clock;

// A camera-like grey frame (shading and sensor noise), with a QR code where the camera
// screen looks when `text` is given.
std::string greyFrame(const std::string& text) {
    std::string grey(640 * 480, '\0');
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            grey[size_t(y * 640 + x)] = char(std::clamp(90 + x * 80 / 640 + y * 50 / 480 + noise(rng), 0, 255));
    if (!text.empty()) {
        auto bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text, 180, 180);
        const int x0 = 400 - bits.width() / 2, y0 = 293 - bits.height() / 2;
        for (int y = 0; y < bits.height(); ++y)
            for (int x = 0; x < bits.width(); ++x)
                grey[size_t((y0 + y) * 640 + x0 + x)] = bits.get(x, y) ? 0 : char(255);
    }
    return grey;
}

// The shell's session over an installed home, its camera showing.
struct Shell {
    ShellChannel channel{64};
    std::shared_ptr<ShellSession> session;
    bool pageReady = false;

    Shell() {
        session = ShellSession::create(channel, [](const std::string& url) { return std::optional(url); });
        session->resultPageShown = [this](const ScanResultViewController& page) {
            pageReady = !page.loadedUrl.empty();
        };
        session->install();
        session->launch();
        env().loop().runUntil([this] { return cameraShown(); }, 20000);
    }
    bool cameraShown() const {
        return std::dynamic_pointer_cast<AVCamViewController>(session->ui().top()) && session->camera().running();
    }
    // Back from a result page to a running camera.
    void back() {
        session->input({{"type", "result"}, {"action", "back"}});
        env().loop().runUntil([this] { return cameraShown(); }, 5000);
        pageReady = false;
    }
    // A frame as the server takes it: grey bytes to the camera's frame, then the session.
    void arrive(const std::string& grey) {
        auto frame = ShellServer::frameFromGrey(grey, 640, 480);
        session->frame(*frame);
    }
};

// The shell of every benchmark: made on first use, and ended by main before the
// environment it runs in (a static one would outlive Environment::uninstall()).
std::unique_ptr<Shell>& shellSlot() {
    static std::unique_ptr<Shell> s;
    return s;
}

Shell& shell() {
    auto& s = shellSlot();
    if (!s)
        s = std::make_unique<Shell>();
    return *s;
}

double p95(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
}

// One frame with a code, from its arrival to the result page's address.
void BM_ShellFrameToResultPage(benchmark::State& state) {
    Shell& s = shell();
    int n = 0;
    for (auto _ : state) {
        const std::string grey = greyFrame("https://example.com/item?id=" + std::to_string(1000 + n++));
        const auto start = Clock::now();
        s.arrive(grey);
        env().loop().runUntil([&] { return s.pageReady; }, 5000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!s.pageReady) {
            state.SkipWithError("no result page");
            break;
        }
        state.PauseTiming();
        s.back();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShellFrameToResultPage)
    ->Iterations(1)
    ->Repetitions(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

struct Sink : HalvioScanEngineDelegate {
    int codes = 0;
    void halvioScanEngine(HalvioScanEngine&, const std::string&, const std::string&) override { ++codes; }
};

// The engine alone on the same frames: the camera screen's crop and the mode 4 decode.
void BM_EngineSameFrame(benchmark::State& state) {
    auto sink = std::make_shared<Sink>();
    int n = 0;
    for (auto _ : state) {
        const std::string grey = greyFrame("https://example.com/item?id=" + std::to_string(1000 + n++));
        const auto frame = ShellServer::frameFromGrey(grey, 640, 480);
        const auto start = Clock::now();
        auto engine = HalvioScanEngine::create();
        engine->delegate = sink;
        engine->getResultWithImage(CameraFrameCrop::prepare(*frame, 320, 480), *frame, kScanModeQr);
        env().loop().runUntilIdle();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (sink->codes == 0)
        state.SkipWithError("the engine read nothing");
}
BENCHMARK(BM_EngineSameFrame)
    ->Iterations(1)
    ->Repetitions(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true);

// Mode 4 frames without a code through the shell: items per second is frames per second.
void BM_ShellNoCodeFrames(benchmark::State& state) {
    Shell& s = shell();
    const std::string grey = greyFrame("");
    for (auto _ : state) {
        s.arrive(grey);
        env().loop().runUntilIdle();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShellNoCodeFrames)->Unit(benchmark::kMillisecond);

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// 10,000 frames without a code: resident memory after the first 1,000 and at the end.
void BM_ShellMemoryOver10000Frames(benchmark::State& state) {
    Shell& s = shell();
    const std::string grey = greyFrame("");
    for (auto _ : state) {
        long after1000 = 0;
        for (int i = 0; i < 10000; ++i) {
            s.arrive(grey);
            env().loop().runUntilIdle();
            if (i == 999)
                after1000 = residentKb();
        }
        state.counters["rss_kb_after_1000"] = double(after1000);
        state.counters["rss_kb_after_10000"] = double(residentKb());
        state.counters["growth_kb"] = double(residentKb() - after1000);
    }
}
BENCHMARK(BM_ShellMemoryOver10000Frames)->Iterations(1)->Unit(benchmark::kSecond);

struct Installed : ResourceCopyDelegate {
    bool done = false;
    void changeProgress(double) override {}
    void resourceCopyFinish() override { done = true; }
};

} // namespace

int main(int argc, char** argv) {
    char dir[] = "/tmp/morvane-bench-XXXXXX";
    if (!::mkdtemp(dir))
        return 1;
    installClient(Paths::at(dir, MORVANE_TEST_RESOURCES));
    {
        Installed installed;
        auto job = ResourceCopy::install(&installed);
        env().loop().runUntil([&] { return installed.done; }, 600000);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shellSlot().reset();
    Environment::uninstall();
    std::filesystem::remove_all(dir);
    return 0;
}
