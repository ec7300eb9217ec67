/*
 * Tests how HalvioScanEngine handles camera frames in each scan mode, and how it reports to its
 * delegate. It also covers the partner image-recognition path and CameraFrameCrop's crop geometry.
 * The fixture gives each engine a Recorder delegate. feed crops a frame with
 * CameraFrameCrop::prepare, passes both the crop and the raw frame to getResultWithImage, then
 * runs the loop so that posted outcomes arrive. QR results arrive through the loop and the engine
 * drops its decoder after the first one, while H-code results arrive during the call. FakePartner
 * stands in for the recognition service, and FakeHttp captures the statistics and content-lookup
 * requests.
 */
#include "ScanComponent/HalvioScanEngine.h"
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/CodeFixtures.h"
#include "ScanComponent/ShangjieSDK.h"
#include "ScanComponent/hcode/HcodeWriter.h"
#include "support/FakeHttp.h"
#include "support/FakePartnerServer.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvane::test {
namespace {

// Keeps each reported (type, result) pair in order and counts failures.
struct Recorder : HalvioScanEngineDelegate {
    std::vector<std::pair<std::string, std::string>> codes;
    int failures = 0;
    void halvioScanEngine(HalvioScanEngine&, const std::string& type, const std::string& result) override {
        codes.emplace_back(type, result);
    }
    void halvioScanEngineDidFail(HalvioScanEngine&) override { ++failures; }
};

// Records what the engine sends for recognition and answers as told.
struct FakePartner : PartnerLookup {
    // Each JPEG sent for recognition, in order.
    std::vector<std::vector<uint8_t>> sent;
    // The delegate passed with the last send; the test checks that it is the engine itself.
    std::weak_ptr<PartnerLookupDelegate> lastDelegate;
    // What contentForIdentifier answers with; nullopt stands for no content.
    std::optional<PartnerContent> content;
    void sendWithImageData(std::vector<uint8_t> jpeg, std::weak_ptr<PartnerLookupDelegate> delegate) override {
        sent.push_back(std::move(jpeg));
        lastDelegate = delegate;
    }
    void contentForIdentifier(const std::string&, std::function<void(std::optional<PartnerContent>)> done) override {
        // The answer is posted to the loop, so a caller sees it only after the loop runs; the
        // content is captured when the lookup is made.
        env().loop().post([done, c = content] { done(c); });
    }
};

class HalvioScanEngineTest : public HomeTest {
protected:
    std::shared_ptr<HalvioScanEngine> engine = HalvioScanEngine::create();
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    void SetUp() override { engine->delegate = rec; }
    void feed(const CameraFrame& frame, int mode) {
        engine->getResultWithImage(CameraFrameCrop::prepare(frame), frame, mode);
        home.env().loop().runUntilIdle();
    }
};

TEST_F(HalvioScanEngineTest, QrModeReportsOnceAndAfterTheDecoderIsDroppedStaysSilent) {
    const CameraFrame frame = frameWith(qrPicture("https://example.com/q?id=42"));
    const Image picture = CameraFrameCrop::prepare(frame);
    engine->getResultWithImage(picture, frame, kScanModeQr);
    // The QR outcome arrives on the run loop, after the frame call returned.
    EXPECT_TRUE(rec->codes.empty());
    home.env().loop().runUntilIdle();
    ASSERT_EQ(rec->codes.size(), 1u);
    EXPECT_EQ(rec->codes[0], (std::pair<std::string, std::string>{"qrcode", "https://example.com/q?id=42"}));
    // After a QR success the decoder is null, so later frames, with or without a code, give
    // neither codes nor failures.
    EXPECT_EQ(engine->decoder, nullptr);

    feed(frameWith(qrPicture("second")), kScanModeQr);
    feed(blankFrame(), kScanModeQr);
    EXPECT_EQ(rec->codes.size(), 1u);
    EXPECT_EQ(rec->failures, 0);
}

// Each blank frame in QR mode gives one failure, and a later frame with a code is still read.
TEST_F(HalvioScanEngineTest, QrModeReportsOneFailurePerFrameWithoutCode) {
    // (Two frames: the fourth is read inverted, for light-on-dark codes.)
    for (int i = 0; i < 2; ++i)
        feed(blankFrame(), kScanModeQr);
    EXPECT_EQ(rec->failures, 2);
    EXPECT_TRUE(rec->codes.empty());
    // The decoder stays for the next frame.
    feed(frameWith(qrPicture("late")), kScanModeQr);
    ASSERT_EQ(rec->codes.size(), 1u);
    EXPECT_EQ(rec->codes[0].second, "late");
}

// b goes 20 pixels below a, both aligned to the left edge.
Image stacked(const Image& a, const Image& b) {
    Image both = whitePicture(std::max(a.width, b.width), a.height + b.height + 20);
    paste(both, a, 0, 0);
    paste(both, b, 0, a.height + 20);
    return both;
}

// A single 1-D code reports onedcode. Two codes, a QR code or a blank frame report nothing, and no
// case reports a failure.
TEST_F(HalvioScanEngineTest, BarcodeModeReadsOnlyASingleBarcode) {
    struct Case {
        const char* name;
        Image content;
        std::optional<std::string> digits;
    } cases[] = {
        {"ean13", barcodePicture("ean13", "4006381333931"), "4006381333931"},
        {"ean8", barcodePicture("ean8", "96385074", 240), "96385074"},
        {"two ean13", stacked(barcodePicture("ean13", "4006381333931"), barcodePicture("ean13", "9780201379624")),
         std::nullopt},
        // A UPC-E or UPC-A is given in its EAN-13 form; a UPC-E counts as a barcode in
        // view.
        {"upce", barcodePicture("upce", "01234565", 240), "0012345000065"},
        {"upce and ean13", stacked(barcodePicture("upce", "01234565", 240), barcodePicture("ean13", "4006381333931")),
         std::nullopt},
        {"upca", barcodePicture("upca", "012345678905"), "0012345678905"},
        {"code128", barcodePicture("code128", "ABC-12345", 300), "ABC-12345"},
        {"qr", qrPicture("not a barcode"), std::nullopt},
        {"blank", whitePicture(10, 10), std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec->codes.clear();
        // A first frame: the engine reads every fourth frame inverted.
        engine = HalvioScanEngine::create();
        engine->delegate = rec;
        feed(frameWith(c.content), kScanModeBarcode);
        if (c.digits) {
            ASSERT_EQ(rec->codes.size(), 1u);
            EXPECT_EQ(rec->codes[0], (std::pair<std::string, std::string>{"onedcode", *c.digits}));
        } else {
            EXPECT_TRUE(rec->codes.empty());
        }
        EXPECT_EQ(rec->failures, 0); // barcode mode is silent without a code
    }
}

// Modes 0, 5, -1 and 99 read nothing, and the decoder is kept.
TEST_F(HalvioScanEngineTest, ReservedAndUnknownModesIgnoreFrames) {
    const CameraFrame frame = frameWith(qrPicture("ignored"));
    for (int mode : {0, 5, -1, 99})
        feed(frame, mode);
    EXPECT_TRUE(rec->codes.empty());
    EXPECT_EQ(rec->failures, 0);
    ASSERT_NE(engine->decoder, nullptr);
}

// A QR code shown in H-code mode gives neither a code nor a failure.
TEST_F(HalvioScanEngineTest, HCodeModeWithoutACodeReportsNothing) {
    feed(frameWith(qrPicture("a QR code is no H-code")), kScanModeHCode);
    EXPECT_TRUE(rec->codes.empty());
    EXPECT_EQ(rec->failures, 0);
}

// The H-code is rendered at module size 6 into a Grey8 picture placed in the raw frame, while the
// crop passed is plain white. The result must therefore come from the raw frame. It is reported as
// qrcode with its space removed, so "H-code 123" becomes "H-code123". A following QR-mode frame
// adds no code.
TEST_F(HalvioScanEngineTest, HCodeModeReadsTheWholeRawFrame) {
    auto matrix = hcode::HcodeWriter::encode("H-code 123");
    ASSERT_TRUE(matrix);
    const hcode::GreyImage code = hcode::HcodeWriter::render(*matrix, 6);
    Image picture = Image::make(code.width, code.height, PixelFormat::Grey8);
    picture.pixels = code.pixels;
    // The raw frame goes to the H-code decoder; the crop (here left white) plays no part.
    const CameraFrame frame = frameWith(picture);
    engine->getResultWithImage(whitePicture(480, 321), frame, kScanModeHCode);
    ASSERT_EQ(rec->codes.size(), 1u); // reported within the frame call
    EXPECT_EQ(rec->codes[0], (std::pair<std::string, std::string>{"qrcode", "H-code123"}));
    feed(frame, kScanModeQr);
    EXPECT_EQ(rec->codes.size(), 1u);
}

// Calls the decoder callback directly: exactly 2 result points give onedcode, while 0, 3 or 4
// points give qrcode; each call leaves the engine's decoder null.
TEST_F(HalvioScanEngineTest, TwoPointResultIsTypedAsBarcode) {
    struct Case {
        size_t points;
        const char* type;
    } cases[] = {{2, "onedcode"}, {3, "qrcode"}, {4, "qrcode"}, {0, "qrcode"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        auto e = HalvioScanEngine::create();
        auto r = std::make_shared<Recorder>();
        e->delegate = r;
        TwoDDecoderResult result{"text", std::vector<ResultPoint>(c.points), ""};
        auto decoder = e->decoder;
        e->decoderDidDecodeImage(*decoder, Image(), Image(), result);
        ASSERT_EQ(r->codes.size(), 1u);
        EXPECT_EQ(r->codes[0].first, c.type);
        EXPECT_EQ(e->decoder, nullptr);
    }
}

TEST_F(HalvioScanEngineTest, ImageRecognitionSendsSmallGreyJpegAndTypesTheContent) {
    auto http = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    auto partner = std::make_shared<FakePartner>();
    env().facilities().partnerLookup = partner;
    feed(frameWith(qrPicture("whatever")), kScanModeImage);
    ASSERT_EQ(partner->sent.size(), 1u);
    // The sent bytes are decoded back to check the picture's size and format.
    std::string bytes(partner->sent[0].begin(), partner->sent[0].end());
    ImageLoad jpeg = imaging::decode(bytes);
    ASSERT_TRUE(jpeg) << jpeg.error;
    // The crop is shown portrait (321 × 480 points), brought to 100 pixels wide.
    EXPECT_EQ(jpeg.image->width, 100);
    EXPECT_EQ(jpeg.image->height, 150);
    EXPECT_EQ(jpeg.image->format, PixelFormat::Grey8);
    EXPECT_EQ(partner->lastDelegate.lock(), engine);

    struct Case {
        std::optional<PartnerContent> content;
        std::optional<std::string> type;
    } cases[] = {
        {PartnerContent{1, "6901234567892"}, "onedcode"},
        {PartnerContent{2, "http://example.com"}, "qrcode"},
        {PartnerContent{0, "text"}, "qrcode"},
        {std::nullopt, std::nullopt},
        {PartnerContent{1, ""}, std::nullopt},
    };
    // Type 1 gives onedcode and types 2 and 0 give qrcode; no content, or empty content, gives one
    // failure and no code.
    for (const auto& c : cases) {
        rec->codes.clear();
        rec->failures = 0;
        partner->content = c.content;
        engine->shangjieFinish("picture-7");
        home.env().loop().runUntilIdle();
        if (c.type) {
            ASSERT_EQ(rec->codes.size(), 1u);
            EXPECT_EQ(rec->codes[0].first, *c.type);
            EXPECT_EQ(rec->codes[0].second, c.content->content);
        } else {
            EXPECT_TRUE(rec->codes.empty());
            EXPECT_EQ(rec->failures, 1);
        }
    }
    // Each recognised picture counts as a scan: "img-shangjie", no position.
    const auto reports = http->requestsTo("/loganal/useStat-test.action");
    // Each of the five identifiers sent to shangjieFinish produced one useStat report, including
    // those that ended in failure.
    ASSERT_EQ(reports.size(), std::size(cases));
    EXPECT_NE(reports[0].url.find("latitude=0.0&longitude=0.0"), std::string::npos) << reports[0].url;
    EXPECT_NE(reports[0].url.find("auto=0&barcodeType=img-shangjie&barcodeContent=picture-7"), std::string::npos)
        << reports[0].url;

    // An empty or "null" identifier starts nothing.
    rec->codes.clear();
    rec->failures = 0;
    partner->content = PartnerContent{2, "never"};
    // Neither identifier sends a report or reaches the delegate.
    for (const char* nothing : {"", "null"})
        engine->shangjieFinish(nothing);
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(rec->codes.empty());
    EXPECT_EQ(rec->failures, 0);
    EXPECT_EQ(http->requestsTo("/loganal/useStat-test.action").size(), std::size(cases));

    // shangjieError reports the failure at once, without running the loop.
    engine->shangjieError();
    EXPECT_EQ(rec->failures, 1);
}

TEST_F(HalvioScanEngineTest, AnUnreachablePartnerFailsTheRecognition) {
    // Points the recognition service at a closed port; the failure must arrive within 10000 of
    // loop time.
    home.env().preferences().set(ShangjieSDK::kPortKey, closedPort());
    feed(frameWith(qrPicture("x")), kScanModeImage);
    EXPECT_TRUE(home.env().loop().runUntil([&] { return rec->failures > 0; }, 10000));
    EXPECT_EQ(rec->failures, 1);
    EXPECT_TRUE(rec->codes.empty());
}

TEST_F(HalvioScanEngineTest, TheServiceContentLookupEscapesTheIdentifierAndReadsTheReply) {
    auto http = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    // The route matches the escaped identifier: space becomes %20, '&' becomes %26 and '=' becomes
    // %3D.
    http->route("instreetid=pic%207%26x%3D1", replyWith(R"({"result": true, "type": 1, "content": "6901234567892"})"));
    std::optional<PartnerContent> got;
    PartnerLookup::current().contentForIdentifier("pic 7&x=1", [&](std::optional<PartnerContent> c) { got = c; });
    home.env().loop().runUntilIdle();
    ASSERT_EQ(http->requests().size(), 1u);
    EXPECT_EQ(http->requests()[0].url, home.env().settings().serviceBase() +
                                           "/loganal/coop/findInstreetContent.action?instreetid=pic%207%26x%3D1");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, 1);
    EXPECT_EQ(got->content, "6901234567892");

    // "result" of true or 1 is accepted, and a missing type reads as 0. A false or missing result,
    // a non-JSON body, an array, status 500 or status 0 all give nullopt.
    struct Case {
        const char* name;
        HttpResponse reply;
        std::optional<PartnerContent> content;
    } cases[] = {
        {"result 1", replyWith(R"({"result": 1, "type": 2, "content": "http://a.cn"})"),
         PartnerContent{2, "http://a.cn"}},
        {"no type", replyWith(R"({"result": true, "content": "t"})"), PartnerContent{0, "t"}},
        {"result false", replyWith(R"({"result": false, "type": 1, "content": "t"})"), std::nullopt},
        {"no result", replyWith(R"({"type": 1, "content": "t"})"), std::nullopt},
        {"not JSON", replyWith("<html>"), std::nullopt},
        {"an array", replyWith("[1]"), std::nullopt},
        {"server error", replyWith(R"({"result": true, "content": "t"})", 500), std::nullopt},
        {"no answer", replyWith("", 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = PartnerLookup::contentFromReply(c.reply);
        ASSERT_EQ(content.has_value(), c.content.has_value());
        if (content) {
            EXPECT_EQ(content->type, c.content->type);
            EXPECT_EQ(content->content, c.content->content);
        }
    }
}

TEST_F(HalvioScanEngineTest, OutcomeAfterTheEngineIsGoneTellsNobody) {
    const CameraFrame frame = frameWith(qrPicture("gone"));
    engine->getResultWithImage(CameraFrameCrop::prepare(frame), frame, kScanModeQr);
    // The engine is released before the loop runs, so the posted QR outcome reaches no one.
    engine.reset();
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(rec->codes.empty());
}

TEST(CameraFrameCropTest, CropsTheViewedPartAndTagsItPortrait) {
    // The crop is 480 × 320 from (160, 133.3), reaching the frame's right edge at x = 640 and its
    // lower edge at y = 453.3.
    const RectF r = CameraFrameCrop::cropRect(320, 480);
    EXPECT_DOUBLE_EQ(r.x, 160);
    EXPECT_NEAR(r.y, 133.333, 0.001);
    EXPECT_DOUBLE_EQ(r.width, 480);
    EXPECT_DOUBLE_EQ(r.height, 320);

    CameraFrame frame;
    frame.width = 640;
    frame.height = 480;
    frame.bytesPerRow = 640 * 4;
    frame.bgra.resize(frame.bytesPerRow * 480);
    // Each pixel holds its own coordinates (blue = x low byte, green = y, red = x high byte), so
    // the copied bytes show where they came from.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = frame.bgra.data() + y * frame.bytesPerRow + x * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x >> 8);
            p[3] = 0; // alpha is not part of the picture
        }
    const Image picture = CameraFrameCrop::prepare(frame);
    // The crop stays stored as 480 × 321 but is tagged Right, so it is displayed as 321 × 480.
    EXPECT_EQ(picture.orientation, Orientation::Right);
    EXPECT_EQ(picture.width, 480);
    EXPECT_EQ(picture.height, 321); // 133.3 .. 453.3 widened to whole rows
    EXPECT_EQ(picture.displayWidth(), 321);
    EXPECT_EQ(picture.displayHeight(), 480);
    // The first pixel comes from (160, 133), and its alpha is set to 255 even though the source
    // alpha was 0.
    const uint8_t* first = picture.row(0);
    EXPECT_EQ(first[0], 160 & 0xFF);
    EXPECT_EQ(first[1], 133);
    EXPECT_EQ(first[3], 255);
    // The last pixel comes from (639, 453): blue is 639 & 0xFF = 127, green is 453 & 0xFF = 197.
    const uint8_t* last = picture.row(320) + 479 * 4;
    EXPECT_EQ(last[0], 639 & 0xFF);
    EXPECT_EQ(last[1], 453 & 0xFF);

    // A buffer shorter than the frame's rows gives an empty picture.
    CameraFrame broken = frame;
    broken.bgra.resize(100);
    EXPECT_TRUE(CameraFrameCrop::prepare(broken).empty());
}

// A still picture shown to the camera lies whole inside the crop, centred on white, shrunk
// to fit with its aspect kept when it is larger.
TEST(CameraFrameCropTest, StillPictureIsScaledIntoTheCrop) {
    // Larger pictures shrink to fit a 480 × 319 area. For example, 640 × 480 scaled by 319 / 480
    // gives 425 × 319, and 200 × 900 scaled by 319 / 900 gives 71 × 319.
    struct Case {
        int w, h;
        int placedW, placedH; // the dark picture's size in the frame
    } cases[] = {
        {640, 480, 425, 319}, // a whole frame shrinks to the crop's height
        {100, 100, 100, 100}, // a small one keeps its size
        {960, 100, 480, 50},  // a wide one fills the crop's width
        {200, 900, 71, 319},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const CameraFrame frame = CameraFrameCrop::frameShowing(Image::make(c.w, c.h, PixelFormat::Grey8, 0));
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        // Finds the bounding box of the dark pixels, where blue is below 128.
        int x0 = 640, x1 = -1, y0 = 480, y1 = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (frame.bgra[y * frame.bytesPerRow + x * 4] < 128) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        EXPECT_EQ(x1 - x0 + 1, c.placedW);
        EXPECT_EQ(y1 - y0 + 1, c.placedH);
        // The box must lie inside the crop, rows 134..452, with its centre at (400, 293).
        EXPECT_GE(x0, 160);
        EXPECT_GE(y0, 134);
        EXPECT_LE(y1, 452);
        EXPECT_NEAR((x0 + x1) / 2.0, 400, 1);
        EXPECT_NEAR((y0 + y1) / 2.0, 293, 1);
    }
    // An empty picture gives a frame with no pixels.
    EXPECT_TRUE(CameraFrameCrop::frameShowing(Image{}).bgra.empty());
}

} // namespace
} // namespace morvane::test
