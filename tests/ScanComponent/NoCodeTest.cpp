// Pictures without any code give nothing: not on the still-picture path, and not in the
// camera modes. The pictures are made here with ImageMagick: text, gradients, patterns,
// noise, and stripes that look like a barcode without being one.
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/DecodeImage.h"
#include "ScanComponent/HalvioScanEngine.h"
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace morvane::test {
namespace {

// Recorder keeps every code the engine reports as "type result". Any entry counts as a false read.
struct Recorder : HalvioScanEngineDelegate {
    std::vector<std::string> codes;
    void halvioScanEngine(HalvioScanEngine&, const std::string& type, const std::string& result) override {
        codes.push_back(type + " " + result);
    }
};

// Stripes of random widths (1 to 4 units of 3 pixels), dark and light in turn, with a
// guard-like pattern at both ends: the look of a barcode without its checks.
std::vector<std::string> stripeArgs(unsigned seed, const std::string& out) {
    // The seed is fixed, so each stripe picture comes out the same on every run.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> width(1, 4);
    std::vector<std::string> args = {"-size", "420x160", "xc:white", "-fill", "black"};
    int x = 20;
    bool darkRun = true;
    // Runs are 3 to 12 pixels wide, and dark and light alternate starting from x = 20. The last
    // run may pass 400 but ends by 411, inside the 420-pixel width.
    while (x < 400) {
        const int w = 3 * width(rng);
        // Only dark runs are drawn; light runs stay white from xc:white. The rectangle's end
        // column is inclusive, hence x + w - 1.
        if (darkRun)
            args.insert(args.end(),
                        {"-draw", "rectangle " + std::to_string(x) + ",20 " + std::to_string(x + w - 1) + ",140"});
        x += w;
        darkRun = !darkRun;
    }
    args.push_back(out);
    return args;
}

class NoCodeTest : public HomeTest {};

TEST_F(NoCodeTest, PicturesWithoutCodesGiveNothing) {
    const std::string convert = "/usr/bin/convert";
    if (!std::filesystem::exists(convert))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; // fonts-dejavu-core
    const auto dir = makeTempDir("morvane-nocode");
    struct Case {
        const char* name;
        std::vector<std::string> args; // the output file is added
    } cases[] = {
        {"text",
         {"-size", "560x200", "xc:white", "-font", font, "-pointsize", "28", "-annotate", "+20+60",
          "The quick brown fox 1234567890", "-annotate", "+20+120", "QR EAN 6901234567892 |||| ::::"}},
        {"label", {"-size", "300x300", "-font", font, "-gravity", "center", "label:Hello\nWorld\n#42"}},
        {"linear gradient", {"-size", "400x300", "gradient:white-black"}},
        {"radial gradient", {"-size", "400x400", "radial-gradient:white-gray20"}},
        {"checkerboard", {"-size", "400x400", "pattern:checkerboard"}},
        {"fine checkerboard", {"-size", "320x320", "pattern:gray50", "-scale", "400%"}},
        {"hexagons", {"-size", "400x400", "pattern:hexagons"}},
        {"bricks", {"-size", "400x300", "pattern:bricks", "-scale", "200%"}},
        {"crosshatch", {"-size", "400x400", "pattern:crosshatch45"}},
        {"vertical lines", {"-size", "400x300", "pattern:vertical", "-scale", "300%"}},
        {"random noise", {"-size", "400x400", "xc:gray50", "+noise", "Random", "-colorspace", "Gray"}},
        {"coarse noise",
         {"-size", "60x60", "xc:gray50", "+noise", "Random", "-colorspace", "Gray", "-threshold", "50%", "-scale",
          "600%"}},
        {"blurred noise",
         {"-size", "400x400", "xc:gray50", "+noise", "Random", "-blur", "0x3", "-colorspace", "Gray", "-auto-level"}},
        {"plasma", {"-size", "400x300", "-seed", "7", "plasma:", "-colorspace", "Gray"}},
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (const auto& c : cases) {
        // Each case's arguments are copied, so the output file is added without changing the case
        // table.
        auto args = c.args;
        const std::string file = (dir / (std::string(c.name) + ".png")).string();
        args.push_back(file);
        pictures.emplace_back(c.name, args);
    }
    // Six seeds give six different stripe pictures.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string file = (dir / ("stripes-" + std::to_string(seed) + ".png")).string();
        pictures.emplace_back("stripes " + std::to_string(seed), stripeArgs(seed, file));
    }

    int falseReads = 0;
    for (const auto& [name, args] : pictures) {
        SCOPED_TRACE(name);
        // The picture must be written before anything is read. A failure here stops the test
        // before the temporary directory is removed.
        ASSERT_EQ(runProgram(convert, args).exitCode, 0);
        ImageLoad load = imaging::readFile(args.back());
        ASSERT_TRUE(load) << load.error;

        // The still-picture path decodes synchronously through decodeNow, and any result is a
        // false read.
        auto still = DecodeImage::decodeWithImage(*load.image);
        still->decodeNow();
        if (still->result) {
            ++falseReads;
            ADD_FAILURE() << "still picture read as " << *still->result;
        }
        for (int mode : {kScanModeHCode, kScanModeBarcode, kScanModeQr}) {
            // A fresh engine and recorder are used for each mode, so a report from one mode cannot
            // be counted under another.
            auto engine = HalvioScanEngine::create();
            auto rec = std::make_shared<Recorder>();
            engine->delegate = rec;
            const CameraFrame frame = CameraFrameCrop::frameShowing(*load.image);
            engine->getResultWithImage(CameraFrameCrop::prepare(frame), frame, mode);
            // Running the loop until idle lets any queued delegate call arrive before the recorder
            // is counted.
            home.env().loop().runUntilIdle();
            falseReads += static_cast<int>(rec->codes.size());
            for (const auto& code : rec->codes)
                ADD_FAILURE() << "camera mode " << mode << " read " << code;
        }
    }
    // The total gives one summary check on top of the per-picture failures above.
    EXPECT_EQ(falseReads, 0);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace morvane::test
