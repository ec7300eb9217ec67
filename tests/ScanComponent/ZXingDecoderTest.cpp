/*
 * Exercises the ZXing-backed decoder through its three entry points. qrcodeReaderDecodeImage and
 * decodeImage report to a delegate only once the run loop turns, while decodeImageQrcodeReader
 * returns a map and tells no delegate. The fixture installs a recording delegate before each test,
 * and assertions read its vectors after runUntilIdle. The tests also check the grey subset the
 * decoder builds for each decode: its size, row stride, upright orientation, and that its buffer
 * is released afterwards.
 */
#include "ScanComponent/ZXingDecoder.h"
#include "ScanComponent/CodeFixtures.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Keeps every delegate callback for later assertions: it counts start notifications and stores
// each result, failure reason and candidate point in call order.
struct Outcomes : DecoderDelegate {
    int will = 0;
    std::vector<TwoDDecoderResult> found;
    std::vector<std::string> failures;
    std::vector<ResultPoint> points;
    void decoderWillDecodeImage(ZXingDecoder&, const Image&, const Image&) override { ++will; }
    void decoderDidDecodeImage(ZXingDecoder&, const Image&, const Image&, const TwoDDecoderResult& r) override {
        found.push_back(r);
    }
    void decoderFailedToDecodeImage(ZXingDecoder&, const Image&, const Image&, const std::string& reason) override {
        failures.push_back(reason);
    }
    void decoderFoundPossibleResultPoint(ZXingDecoder&, const ResultPoint& p) override { points.push_back(p); }
};

class ZXingDecoderTest : public HomeTest {
protected:
    std::shared_ptr<ZXingDecoder> decoder = ZXingDecoder::create();
    std::shared_ptr<Outcomes> out = std::make_shared<Outcomes>();
    // Assigning the delegate in SetUp means every decode in a test body is observed, including the
    // first one.
    void SetUp() override { decoder->delegate = out; }
};

// From the cases, a picture whose shorter side is at most 360 keeps its size. Otherwise the
// shorter side becomes 360 and the longer one scales with it: 1000×800 gives 1000×360/800 = 450,
// and 2000×361 gives 1994. The stride is the width rounded up to a multiple of 16: 300→304,
// 450→464, 1994→2000.
TEST_F(ZXingDecoderTest, SubsetKeepsSmallCropsAndShrinksLargeOnesToThreeSixty) {
    struct Case {
        int w, h;
        int subsetW, subsetH;
        unsigned stride;
    } cases[] = {
        {320, 480, 320, 480, 320}, // the camera's crop: full size
        {300, 200, 300, 200, 304}, // rows padded to 16 bytes
        {1000, 800, 450, 360, 464}, {800, 1000, 360, 450, 368}, {2000, 361, 1994, 360, 2000}, {361, 361, 360, 360, 368},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        decoder->qrcodeReaderDecodeImage(whitePicture(c.w, c.h));
        EXPECT_EQ(decoder->subsetWidth, c.subsetW);
        EXPECT_EQ(decoder->subsetHeight, c.subsetH);
        EXPECT_EQ(decoder->subsetBytesPerRow, c.stride);
        // The image's bytesPerRow is an int while subsetBytesPerRow is unsigned, hence the cast
        // for the comparison.
        EXPECT_EQ(decoder->subsetImage->bytesPerRow, static_cast<int>(c.stride));
        EXPECT_EQ(decoder->subsetData, nullptr); // released after the decode
    }
}

TEST_F(ZXingDecoderTest, SubsetIsTheGreyPictureDrawnUpright) {
    // A 40 × 20 stored picture, dark on its left half, tagged to show turned clockwise:
    // upright it is 20 × 40 and dark on its top half.
    Image p = whitePicture(40, 20);
    // Zeroes the first three bytes of each of the left 20 four-byte pixels in every row, leaving
    // the fourth byte of each pixel as it was.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            std::fill_n(p.row(y) + x * 4, 3, 0);
    p.orientation = Orientation::Right;
    decoder->decodeImage(p);
    ASSERT_EQ(decoder->subsetWidth, 20);
    ASSERT_EQ(decoder->subsetHeight, 40);
    // The subset holds one grey byte per pixel. Row 5 lies in the upright top half (rows 0–19) and
    // must be dark; row 35 lies in the bottom half and must stay white.
    EXPECT_EQ(decoder->subsetImage->row(5)[10], 0);
    EXPECT_EQ(decoder->subsetImage->row(35)[10], 255);
    // cropRect is also expressed in upright coordinates, 20×40, not in the stored 40×20.
    EXPECT_EQ(decoder->cropRect.width, 20);
    EXPECT_EQ(decoder->cropRect.height, 40);
}

TEST_F(ZXingDecoderTest, OutcomeReachesTheDelegateOnTheRunLoop) {
    Image both = whitePicture(400, 200);
    // Placed at x=220, the code lies wholly in the right half of the 400×200 picture, so the two
    // crops below split success from failure.
    paste(both, qrPicture("right half"), 220, 20);
    // True here only means the decode ran and found the code; the delegate hears nothing until the
    // loop is run.
    EXPECT_TRUE(decoder->qrcodeReaderDecodeImage(both));
    EXPECT_TRUE(out->found.empty()); // not before the loop turns
    home.env().loop().runUntilIdle();
    ASSERT_EQ(out->found.size(), 1u);
    EXPECT_EQ(out->found[0].text, "right half");
    EXPECT_EQ(out->found[0].points.size(), 4u);
    // Each corner of the result was also reported one by one as a possible point, in the same
    // order.
    EXPECT_EQ(out->points, out->found[0].points);

    // A crop that leaves the code out fails with the detection-failure reason.
    EXPECT_FALSE(decoder->decodeImage(both, RectF{0, 0, 200, 200}));
    home.env().loop().runUntilIdle();
    ASSERT_EQ(out->failures.size(), 1u);
    EXPECT_EQ(out->failures[0], "Decoder BarcodeDetectionFailure");
    EXPECT_TRUE(decoder->decodeImage(both, RectF{200, 0, 200, 200}));
    home.env().loop().runUntilIdle();
    EXPECT_EQ(out->found.size(), 2u);
    // One start notification per decode call: the first decode, the failing crop and the
    // succeeding crop.
    EXPECT_EQ(out->will, 3);
}

TEST_F(ZXingDecoderTest, SynchronousQrDecodeReturnsDataAndTypeAndTellsNoDelegate) {
    auto found = decoder->decodeImageQrcodeReader(qrPicture("中文 UTF-8 text"));
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["data"], "中文 UTF-8 text");
    EXPECT_EQ((*found)["type"], "qrcode");
    // A blank picture yields an empty optional, and no failure callback is made for it.
    EXPECT_FALSE(decoder->decodeImageQrcodeReader(whitePicture(200, 200)));
    home.env().loop().runUntilIdle();
    EXPECT_EQ(out->will, 0);
    EXPECT_TRUE(out->found.empty());
    EXPECT_TRUE(out->failures.empty());
}

// The shorter side 1200 becomes 360, so the width becomes 1600×360/1200 = 480, which is the
// subsetWidth asserted below.
TEST_F(ZXingDecoderTest, LargePictureIsDecodedFromItsSubset) {
    // A code of 8-pixel modules in a 1600 × 1200 picture survives the shrink to 480 × 360.
    Image big = whitePicture(1600, 1200);
    paste(big, qrPicture("big picture", 12), 500, 300);
    auto found = decoder->decodeImageQrcodeReader(big);
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["data"], "big picture");
    EXPECT_EQ(decoder->subsetWidth, 480);
}

} // namespace
} // namespace morvane::test
