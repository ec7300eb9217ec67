/*
 * Tests the still-picture decoder. It covers how decodeNow chooses between QR and 1-D results, its
 * fallback that finds a QR code with small modules, and the background path that reports through
 * the delegate on the loop. Pictures come from the code fixtures; sideBySide puts two codes on one
 * white canvas so that mixed and duplicate cases can be built.
 */
#include "ScanComponent/DecodeImage.h"
#include "ScanComponent/CodeFixtures.h"
#include "support/TestHome.h"
#include <algorithm>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// a goes at (20, 20) and b 10 pixels to its right, with a 20-pixel border. For example, two 300 ×
// 120 barcodes give a 640 × 160 canvas, with b at x = 330.
Image sideBySide(const Image& a, const Image& b) {
    Image both = whitePicture(a.width + b.width + 40, std::max(a.height, b.height) + 40);
    paste(both, a, 20, 20);
    paste(both, b, a.width + 30, 20);
    return both;
}

// A QR code wins over a barcode beside it, two barcodes together give no result, and UPC codes
// come back in EAN-13 form; the code type is checked only when text is expected.
TEST(DecodeImageTest, QrFirstThenASingleBarcode) {
    struct Case {
        const char* name;
        Image picture;
        std::optional<std::string> text;
        const char* type;
    } cases[] = {
        {"qr", qrPicture("http://example.com/a"), "http://example.com/a", "qrcode"},
        {"ean13", barcodePicture("ean13", "6901234567892"), "6901234567892", "onedcode"},
        {"ean8", barcodePicture("ean8", "96385074", 240), "96385074", "onedcode"},
        {"qr and ean13", sideBySide(qrPicture("qr wins"), barcodePicture("ean13", "6901234567892")), "qr wins",
         "qrcode"},
        {"two ean13", sideBySide(barcodePicture("ean13", "6901234567892"), barcodePicture("ean13", "4006381333931")),
         std::nullopt, ""},
        // A UPC-E is read in its EAN-13 form, as a UPC-A is.
        {"upce", barcodePicture("upce", "01234565", 240), "0012345000065", "onedcode"},
        {"upca", barcodePicture("upca", "012345678905"), "0012345678905", "onedcode"},
        {"code128", barcodePicture("code128", "ABC-12345", 300), "ABC-12345", "onedcode"},
        {"blank", whitePicture(300, 300), std::nullopt, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = DecodeImage::decodeWithImage(c.picture);
        d->decodeNow();
        EXPECT_EQ(d->result, c.text);
        if (c.text) {
            EXPECT_EQ(d->codeType, c.type);
        }
    }
}

// qrcodeDecode alone misses the code with module size 3 in the 2400 × 1800 picture; decodeNow
// still finds it.
TEST(DecodeImageTest, LastResortFindsAQrCodeTooSmallForTheShrunkSubset) {
    // 2-pixel modules in a 2400 × 1800 picture vanish in the 480 × 360 subset.
    Image big = whitePicture(2400, 1800);
    paste(big, qrPicture("tiny modules", 3), 1000, 800);
    auto d = DecodeImage::decodeWithImage(big);
    d->qrcodeDecode();
    EXPECT_FALSE(d->result);
    d->decodeNow();
    EXPECT_EQ(d->result, "tiny modules");
    EXPECT_EQ(d->codeType, "qrcode");
}

// Records "type:result" for each decode and "error" for each failure.
struct Listener : DecodeImageDelegate {
    std::vector<std::string> heard;
    void didDecodeImage(DecodeImage& d) override { heard.push_back(d.codeType + ":" + d.result.value_or("")); }
    void decodeImageError() override { heard.push_back("error"); }
};

TEST_F(HomeTest, DecodeInTheBackgroundTellsTheDelegateOnTheLoop) {
    auto listener = std::make_shared<Listener>();
    auto found = DecodeImage::decodeWithImage(qrPicture("async"));
    auto none = DecodeImage::decodeWithImage(whitePicture(100, 100));
    auto orphan = DecodeImage::decodeWithImage(qrPicture("nobody listens"));
    found->delegate = listener;
    none->delegate = listener;
    {
        // This listener is destroyed at the end of the block, before any decode starts, so
        // orphan's delegate is gone.
        auto gone = std::make_shared<Listener>();
        orphan->delegate = gone;
    }
    found->startDecode();
    none->startDecode();
    orphan->startDecode();
    home.env().pool().waitIdle();
    // After the pool finishes nothing has been heard yet, because outcomes reach the delegate only
    // when the loop runs.
    EXPECT_TRUE(listener->heard.empty());
    home.env().loop().runUntilIdle();
    // The two decodes run on different pool threads and may finish in either order.
    ASSERT_EQ(listener->heard.size(), 2u);
    std::sort(listener->heard.begin(), listener->heard.end());
    EXPECT_EQ(listener->heard[0], "error");
    EXPECT_EQ(listener->heard[1], "qrcode:async");
}

} // namespace
} // namespace morvane::test
