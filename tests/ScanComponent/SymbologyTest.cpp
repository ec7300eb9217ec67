// Every common format besides QR and EAN is read from a still picture and in the camera
// mode of its kind (barcode mode the linear ones, QR mode the two-dimensional ones),
// named by its format and typed for the rules of its code type; the setting
// "scanFormats" = "original" keeps to QR and EAN. The pictures are made here with zint.
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/CodeFixtures.h"
#include "ScanComponent/CodeFormats.h"
#include "ScanComponent/DecodeImage.h"
#include "ScanComponent/HalvioScanEngine.h"
#include "ScanComponent/InvertedPicture.h"
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace morvane::test {
namespace {

struct Recorder : HalvioScanEngineDelegate {
    std::vector<std::string> codes; // "type format text"
    void halvioScanEngineRead(HalvioScanEngine&, const std::string& type, const std::string& result,
                              const std::string& format) override {
        codes.push_back(type + " " + format + " " + result);
    }
};

struct Symbol {
    const char* name;
    const char* zintType;
    std::string data;
    std::vector<std::string> zintOptions;
    const char* format;
    std::string text; // what the readers give
};

// The symbols, each as zint writes it: text contents, and for the two-dimensional codes
// binary contents too (GB18030 bytes without a marker, read as the Chinese they are).
const std::string kGb = "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4"; // "中文测试"
std::vector<Symbol> symbols() {
    return {
        {"Code 128", "CODE128", "ABC-12345", {}, "Code128", "ABC-12345"},
        {"Code 128 product number", "CODE128", "6901234567892", {}, "Code128", "6901234567892"},
        {"Code 39", "CODE39", "CODE39 TEST", {}, "Code39", "CODE39 TEST"},
        {"Code 93", "CODE93", "CODE93TEST", {}, "Code93", "CODE93TEST"},
        {"Codabar", "CODABAR", "A40156B", {}, "Codabar", "A40156B"},
        {"ITF", "3", "1234567890", {}, "ITF", "1234567890"},
        {"UPC-E", "UPCE", "0123456", {}, "UPC-E", "0012345000065"},
        {"UPC-A", "UPCA", "01234567890", {}, "UPC-A", "0012345678905"},
        {"DataBar", "DBAR_OMN", "0061414199999", {}, "DataBar", "00614141999996"}, // the GTIN-14
        {"DataMatrix", "DATAMATRIX", "Hello DataMatrix 123", {}, "DataMatrix", "Hello DataMatrix 123"},
        {"DataMatrix binary", "DATAMATRIX", kGb, {"--binary"}, "DataMatrix", "中文测试"},
        {"PDF417", "PDF417", "Hello PDF417", {}, "PDF417", "Hello PDF417"},
        {"PDF417 binary", "PDF417", kGb, {"--binary"}, "PDF417", "中文测试"},
        {"Aztec", "AZTEC", "Hello Aztec", {}, "Aztec", "Hello Aztec"},
        {"Aztec binary", "AZTEC", kGb, {"--binary"}, "Aztec", "中文测试"},
        {"Micro QR", "MICROQR", "MICRO123", {}, "MicroQRCode", "MICRO123"},
        {"Micro QR binary", "MICROQR", "\xd6\xd0\xce\xc4", {"--binary"}, "MicroQRCode", "中文"},
        {"QR binary", "QRCODE", kGb, {"--binary"}, "QRCode", "中文测试"},
    };
}

class SymbologyTest : public HomeTest {
protected:
    std::filesystem::path dir = makeTempDir("morvane-symbology");
    ~SymbologyTest() override { std::filesystem::remove_all(dir); }

    std::optional<Image> zint(const Symbol& s) {
        const std::string file = (dir / (std::string(s.zintType) + ".png")).string();
        // Bars of 2 pixels, modules of 6: a code as a screen or a print shows it.
        const bool linear = CodeFormats::isLinear(s.format);
        std::vector<std::string> args = {"-b", s.zintType, linear ? "--scale=1" : "--scale=3", "-o", file};
        args.insert(args.end(), s.zintOptions.begin(), s.zintOptions.end());
        args.insert(args.end(), {"-d", s.data});
        if (runProgram("/usr/bin/zint", args).exitCode != 0)
            return std::nullopt;
        ImageLoad load = imaging::readFile(file);
        return load ? std::optional<Image>(*load.image) : std::nullopt;
    }
    // The symbol shown to the camera and shrunk to fit the crop; a two-dimensional one
    // upright on the portrait screen (the landscape frame holds it turned a quarter
    // counter-clockwise).
    std::vector<std::string> camera(const Image& content, int mode) {
        auto engine = HalvioScanEngine::create();
        auto rec = std::make_shared<Recorder>();
        engine->delegate = rec;
        Image turned = content;
        if (mode == kScanModeQr) // barcode mode reads bars standing either way
            turned.orientation = Orientation::Left;
        const CameraFrame frame = CameraFrameCrop::frameShowing(imaging::upright(turned));
        engine->getResultWithImage(CameraFrameCrop::prepare(frame), frame, mode);
        home.env().loop().runUntilIdle();
        return rec->codes;
    }
};

TEST_F(SymbologyTest, EveryFormatIsReadStillAndInItsCameraModeWithItsName) {
    if (!std::filesystem::exists("/usr/bin/zint"))
        GTEST_SKIP() << "zint is not installed";
    for (const auto& s : symbols()) {
        SCOPED_TRACE(s.name);
        auto picture = zint(s);
        ASSERT_TRUE(picture);
        const std::string type = CodeFormats::codeType(s.format);
        auto still = DecodeImage::decodeWithImage(*picture);
        still->decodeNow();
        EXPECT_EQ(still->result.value_or("(nothing)"), s.text);
        EXPECT_EQ(still->format, s.format);
        EXPECT_EQ(still->codeType, type);

        const int mode = type == "onedcode" ? kScanModeBarcode : kScanModeQr;
        EXPECT_EQ(camera(*picture, mode), std::vector<std::string>{type + " " + s.format + " " + s.text});
        // The other camera mode does not read it.
        EXPECT_TRUE(camera(*picture, mode == kScanModeQr ? kScanModeBarcode : kScanModeQr).empty());
    }
}

TEST_F(SymbologyTest, TheOriginalFormatsSettingReadsOnlyQrAndEan) {
    if (!std::filesystem::exists("/usr/bin/zint"))
        GTEST_SKIP() << "zint is not installed";
    home.env().preferences().set("settings.scanFormats", "original");
    for (const auto& s : symbols()) {
        SCOPED_TRACE(s.name);
        auto picture = zint(s);
        ASSERT_TRUE(picture);
        auto still = DecodeImage::decodeWithImage(*picture);
        still->decodeNow();
        const bool original = std::string(s.format) == "QRCode" || std::string(s.format) == "UPC-A";
        EXPECT_EQ(still->result.has_value(), original);
        EXPECT_EQ(!camera(*picture, kScanModeBarcode).empty(), std::string(s.format) == "UPC-A");
        EXPECT_EQ(!camera(*picture, kScanModeQr).empty(), std::string(s.format) == "QRCode");
    }
}

TEST_F(SymbologyTest, AllCodesOfAPictureAreListedWithFormatAndPlace) {
    if (!std::filesystem::exists("/usr/bin/zint"))
        GTEST_SKIP() << "zint is not installed";
    const auto all = symbols();
    auto code128 = zint(all[0]), datamatrix = zint(all[9]);
    ASSERT_TRUE(code128 && datamatrix);
    const Image qr = qrPicture("the QR one");
    Image picture = whitePicture(code128->width + datamatrix->width + qr.width + 120,
                                 std::max({code128->height, datamatrix->height, qr.height}) + 60);
    paste(picture, qr, 20, 30);
    paste(picture, *code128, qr.width + 60, 30);
    paste(picture, *datamatrix, qr.width + code128->width + 100, 30);

    std::map<std::string, TwoDDecoderResult> found;
    for (auto& code : DecodeImage::readAll(picture))
        found[code.format] = code;
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found["QRCode"].text, "the QR one");
    EXPECT_EQ(found["Code128"].text, "ABC-12345");
    EXPECT_EQ(found["DataMatrix"].text, "Hello DataMatrix 123");
    // Each code's corners lie on its own part of the picture, left to right.
    auto leftmost = [](const TwoDDecoderResult& c) {
        float x = 1e9f;
        for (const auto& p : c.points)
            x = std::min(x, p.x);
        return x;
    };
    EXPECT_LT(leftmost(found["QRCode"]), leftmost(found["Code128"]));
    EXPECT_LT(leftmost(found["Code128"]), leftmost(found["DataMatrix"]));
    // The single-code reading still refuses to choose between them... but QR comes first.
    auto still = DecodeImage::decodeWithImage(picture);
    still->decodeNow();
    EXPECT_EQ(still->result.value_or(""), "the QR one");
    EXPECT_TRUE(DecodeImage::readAll(whitePicture(200, 200)).empty());
}

TEST_F(SymbologyTest, LightOnDarkCodesAreReadStillAndByTheCamera) {
    if (!std::filesystem::exists("/usr/bin/zint"))
        GTEST_SKIP() << "zint is not installed";
    const auto all = symbols();
    struct Case {
        const char* name;
        Image picture;
        int mode; // 0: the camera is not tried
        std::string text;
    } cases[] = {
        {"QR", invertedPicture(qrPicture("light on dark")), kScanModeQr, "light on dark"},
        // The camera's quick pass does not find a light-on-dark DataMatrix yet.
        {"DataMatrix", invertedPicture(*zint(all[9])), 0, "Hello DataMatrix 123"},
        {"Code 128", invertedPicture(*zint(all[0])), kScanModeBarcode, "ABC-12345"},
        {"EAN-13", invertedPicture(barcodePicture("ean13", "6901234567892")), kScanModeBarcode, "6901234567892"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto still = DecodeImage::decodeWithImage(c.picture);
        still->decodeNow();
        EXPECT_EQ(still->result.value_or("(nothing)"), c.text);
        ASSERT_EQ(DecodeImage::readAll(c.picture).size(), 1u);

        if (c.mode == 0)
            continue;
        // A dark frame around the code, as a screen shows it; every fourth frame is read
        // inverted, so one of four frames gives the code.
        Image dark = invertedPicture(whitePicture(c.picture.width + 80, c.picture.height + 80));
        paste(dark, c.picture, 40, 40);
        dark.orientation = Orientation::Left;
        dark = imaging::upright(dark);
        auto engine = HalvioScanEngine::create();
        auto rec = std::make_shared<Recorder>();
        engine->delegate = rec;
        for (int frame = 0; frame < 4; ++frame) {
            const CameraFrame f = CameraFrameCrop::frameShowing(dark);
            engine->getResultWithImage(CameraFrameCrop::prepare(f), f, c.mode);
            home.env().loop().runUntilIdle();
        }
        ASSERT_EQ(rec->codes.size(), 1u);
        EXPECT_NE(rec->codes[0].find(c.text), std::string::npos);
    }
}

} // namespace
} // namespace morvane::test
