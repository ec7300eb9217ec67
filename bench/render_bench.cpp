// Render time of the QR renderer against the bare libqrencode + libpng calls in the same
// process and against the qrencode command, for a 1-character, a 500-byte and a
// 2,900-byte text. Run: build/bench/render_bench
#include "create/QRCodeCreat.h"

#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <qrencode.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// This is passed to posix_spawnp so the qrencode child runs with this process's environment.
extern char** environ;

namespace {

// The directory is named by process id and created on the first call only; main removes it after
// all runs.
const std::filesystem::path& outDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The text repeats a to z, so 28 bytes give "abc…zab".
std::string content(int64_t bytes) {
    std::string s;
    for (int64_t i = 0; i < bytes; ++i)
        s += char('a' + i % 26);
    return s;
}

// The same pipeline written plainly: encode, then 1-bit grey PNG rows straight into the
// target file (no temporary file, no rename).
bool bareRows(QRcode* qr, FILE* fp, unsigned char* row, size_t rowBytes, unsigned realwidth) {
    // Six pixels per module and a one-module margin match the "-s 6 -m 1" given to the command.
    const int size = 6, margin = 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error; the structs are freed and the render reports
    // false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    // With bit depth 1 grey, a set bit is white, which is why the rows start as 0xff.
    png_set_IHDR(png, info, realwidth, realwidth, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::memset(row, 0xff, rowBytes);
    for (int y = 0; y < margin * size; ++y)
        png_write_row(png, row);
    for (int y = 0; y < qr->width; ++y) {
        std::memset(row, 0xff, rowBytes);
        // The bit index starts past the left margin: 1 × 6 = 6 pixels.
        int bit = margin * size;
        for (int x = 0; x < qr->width; ++x)
            for (int i = 0; i < size; ++i, ++bit)
                row[bit / 8] ^= static_cast<unsigned char>((qr->data[y * qr->width + x] & 1) << (7 - bit % 8));
        for (int i = 0; i < size; ++i)
            png_write_row(png, row);
    }
    std::memset(row, 0xff, rowBytes);
    for (int y = 0; y < margin * size; ++y)
        png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool bareRender(const std::string& text, const char* path) {
    // Version 0 lets libqrencode pick the smallest version for level L in 8-bit mode,
    // case-sensitive.
    QRcode* qr = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!qr)
        return false;
    // Width is modules plus two margins, times six. A 21-module code gives 138 pixels and 18-byte
    // rows.
    const unsigned realwidth = unsigned((qr->width + 2) * 6);
    std::vector<unsigned char> row((realwidth + 7) / 8);
    FILE* fp = std::fopen(path, "wb");
    // A null file short-circuits, so bareRows never runs without a stream.
    const bool ok = fp && bareRows(qr, fp, row.data(), row.size(), realwidth);
    if (fp)
        std::fclose(fp);
    QRcode_free(qr);
    return ok;
}

// args is taken by value so that data() yields the mutable char pointers argv needs.
int runCommand(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The result is -1 for an abnormal end; otherwise it is the child's exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_QRCodeCreat(benchmark::State& state) {
    const std::string text = content(state.range(0));
    const std::string path = (outDir() / "ours.png").string();
    // A return of 0 from qrcodecreat counts as a failed render.
    for (auto _ : state)
        if (morvane::QRCodeCreat::qrcodecreat(text, path) == 0)
            state.SkipWithError("render failed");
}

void BM_BareLibraryCalls(benchmark::State& state) {
    const std::string text = content(state.range(0));
    const std::string path = (outDir() / "bare.png").string();
    for (auto _ : state)
        if (!bareRender(text, path.c_str()))
            state.SkipWithError("render failed");
}

void BM_QrencodeCommand(benchmark::State& state) {
    const std::string text = content(state.range(0));
    const std::string path = (outDir() / "qrencode.png").string();
    for (auto _ : state)
        if (runCommand({"qrencode", "-t", "PNG", "-l", "L", "-8", "-s", "6", "-m", "1", "-o", path, text}) != 0)
            state.SkipWithError("qrencode failed");
}

} // namespace

BENCHMARK(BM_QRCodeCreat)->Arg(1)->Arg(500)->Arg(2900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibraryCalls)->Arg(1)->Arg(500)->Arg(2900)->Unit(benchmark::kMicrosecond);
// Real time is used because the child's work is not counted in this process's CPU time; the wall
// clock also covers the spawn and the wait.
BENCHMARK(BM_QrencodeCommand)->Arg(1)->Arg(500)->Arg(2900)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The output files are removed only after every benchmark has run.
    std::filesystem::remove_all(outDir());
    return 0;
}
