/*
 * Tests the imaging functions on small hand-built pictures. Orientation tests tag a 3 × 2 grid of
 * letters and compare what upright, scale and crop produce row by row. The grey tests check the
 * block-wise drawGrey against a per-pixel reference formula. Codec tests round-trip PNG, insert
 * EXIF orientation tags into JPEGs, compare JPEG sizes by quality, and feed damaged or oversized
 * files to decode to check that each is refused with a one-line reason.
 */
#include "platform/Imaging.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace morvane {
namespace {

// A 3 × 2 grey picture with values a..f, for orientation checks.
Image letters() {
    // Each byte is a letter, so rows read as plain strings in the cases and in failure output.
    Image p = Image::make(3, 2, PixelFormat::Grey8);
    const uint8_t v[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    std::copy(v, v + 3, p.row(0));
    std::copy(v + 3, v + 6, p.row(1));
    return p;
}

// Reads each row as width bytes, one per pixel, so it only suits Grey8 pictures.
std::vector<std::string> rows(const Image& p) {
    std::vector<std::string> out;
    for (int y = 0; y < p.height; ++y)
        out.emplace_back(reinterpret_cast<const char*>(p.row(y)), p.width);
    return out;
}

TEST(ImagingTest, UprightAppliesEveryOrientation) {
    struct Case {
        Orientation o;
        std::vector<std::string> shown;
    } cases[] = {
        {Orientation::Up, {"abc", "def"}},
        {Orientation::UpMirrored, {"cba", "fed"}},
        {Orientation::Down, {"fed", "cba"}},
        {Orientation::DownMirrored, {"def", "abc"}},
        {Orientation::LeftMirrored, {"ad", "be", "cf"}},
        {Orientation::Right, {"da", "eb", "fc"}},
        {Orientation::RightMirrored, {"fc", "eb", "da"}},
        {Orientation::Left, {"cf", "be", "ad"}},
    };
    // Each case tags the same stored letters and expects the displayed rows. For Right, each
    // displayed row is a stored column read from bottom to top ("da", "eb", "fc"), so the shown
    // width is 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.o));
        Image p = letters();
        p.orientation = c.o;
        EXPECT_EQ(rows(imaging::upright(p)), c.shown);
        EXPECT_EQ(p.displayWidth(), static_cast<int>(c.shown[0].size()));
        // Nearest-neighbour scaling to the displayed size draws the same thing.
        EXPECT_EQ(rows(imaging::scale(p, p.displayWidth(), p.displayHeight(), false)), c.shown);
    }
}

TEST(ImagingTest, CropIsClippedAndKeepsTheTag) {
    Image p = letters();
    p.orientation = Orientation::Right;
    // Crop works on the stored 3 × 2 rows, not the displayed ones. x 1.5 starts at column 1 and
    // the rectangle is clipped to the picture, giving "bc" and "ef"; the orientation tag is
    // carried over.
    Image c = imaging::crop(p, RectF{1.5, -3, 10, 4.2});
    EXPECT_EQ(rows(c), (std::vector<std::string>{"bc", "ef"}));
    EXPECT_EQ(c.orientation, Orientation::Right);
    // A rectangle wholly to the right of the picture, or one with zero width, gives an empty
    // image.
    EXPECT_TRUE(imaging::crop(p, RectF{5, 0, 2, 2}).empty());
    EXPECT_TRUE(imaging::crop(p, RectF{0, 0, 0, 2}).empty());
}

TEST(ImagingTest, ScaleWithAndWithoutInterpolation) {
    Image p = Image::make(2, 1, PixelFormat::Grey8);
    p.row(0)[0] = 0;
    p.row(0)[1] = 200;
    // Scales two pixels to four. Nearest-neighbour repeats each value, while interpolation keeps
    // both ends exact and puts values strictly between 0 and 200 in the middle.
    Image nearest = imaging::scale(p, 4, 1, false);
    EXPECT_EQ(std::vector<uint8_t>(nearest.row(0), nearest.row(0) + 4), (std::vector<uint8_t>{0, 0, 200, 200}));
    Image smooth = imaging::scale(p, 4, 1, true);
    EXPECT_EQ(smooth.row(0)[0], 0);
    EXPECT_GT(smooth.row(0)[1], 0);
    EXPECT_LT(smooth.row(0)[2], 200);
    EXPECT_EQ(smooth.row(0)[3], 200);
}

TEST(ImagingTest, GreyWeighsGreenMost) {
    Image p = Image::make(3, 1, PixelFormat::BGRA32, 255);
    auto set = [&](int x, uint8_t b, uint8_t g, uint8_t r) {
        // Pixels are stored in BGRA order, so byte 0 is blue, byte 1 green and byte 2 red.
        p.row(0)[x * 4] = b, p.row(0)[x * 4 + 1] = g, p.row(0)[x * 4 + 2] = r;
    };
    set(0, 255, 0, 0);
    set(1, 0, 255, 0);
    set(2, 0, 0, 255);
    Image g = imaging::grey(p);
    ASSERT_EQ(g.format, PixelFormat::Grey8);
    EXPECT_LT(g.row(0)[0], g.row(0)[2]);
    EXPECT_LT(g.row(0)[2], g.row(0)[1]);
}

// Every pixel different: B, G and R each vary with the position.
Image noisy(int width, int height) {
    Image p = Image::make(width, height, PixelFormat::BGRA32, 255);
    uint32_t state = 12345;
    // A fixed-seed linear congruential sequence fills every byte, alpha included, so the picture
    // is the same on every run.
    for (auto& byte : p.pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return p;
}

uint8_t referenceGrey(const uint8_t* bgra) {
    // The weights 29, 150 and 77 sum to 256, so the shift by 8 divides by 256 and the added 128
    // rounds. Pure blue, green and red at 255 give 29, 149 and 77, which is the order
    // GreyWeighsGreenMost checks.
    return static_cast<uint8_t>((29 * bgra[0] + 150 * bgra[1] + 77 * bgra[2] + 128) >> 8);
}

// The block-wise grey drawing must give, pixel for pixel, the grey of the upright
// picture, for every orientation and for sizes that leave partial blocks at the edges.
TEST(ImagingTest, GreyDrawingMatchesThePixelByPixelGreyOfTheUprightPicture) {
    const Orientation all[] = {
        Orientation::Up,           Orientation::UpMirrored, Orientation::Down,          Orientation::DownMirrored,
        Orientation::LeftMirrored, Orientation::Right,      Orientation::RightMirrored, Orientation::Left};
    const std::pair<int, int> sizes[] = {{48, 32}, {37, 21}, {480, 321}, {5, 3}};
    for (auto [w, h] : sizes) {
        for (Orientation o : all) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " orientation " +
                         std::to_string(static_cast<int>(o)));
            Image p = noisy(w, h);
            p.orientation = o;
            const Image up = imaging::upright(p);
            // Rounds the width up to a multiple of 16, so 37 becomes 48 and 480 stays 480; most
            // sizes leave padding at the end of each row.
            const int stride = (up.width + 15) & ~15;
            // drawGrey must match grey applied to the upright picture. Both are compared to the
            // reference formula, and the padding bytes must stay 0.
            const Image drawn = imaging::drawGrey(p, up.width, up.height, stride, 0, 0, up.width, up.height);
            ASSERT_EQ(drawn.bytesPerRow, stride);
            const Image plain = imaging::grey(up);
            int wrong = 0;
            for (int y = 0; y < up.height; ++y) {
                for (int x = 0; x < up.width; ++x) {
                    const uint8_t want = referenceGrey(up.row(y) + x * 4);
                    wrong += drawn.row(y)[x] != want;
                    wrong += plain.row(y)[x] != want;
                }
                for (int x = up.width; x < stride; ++x)
                    wrong += drawn.row(y)[x] != 0; // the row padding stays blank
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

Image quadrants() {
    // 32 × 16, black top-left quadrant, white elsewhere.
    Image p = Image::make(32, 16, PixelFormat::BGRA32, 255);
    // Sets the first three bytes (blue, green, red) of each top-left pixel to 0 and leaves alpha
    // at 255.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            std::fill_n(p.row(y) + x * 4, 3, 0);
    return p;
}

TEST(ImagingTest, PngRoundTripIsLossless) {
    // Covers both a BGRA picture and a one-byte grey one; format and bytes must come back
    // unchanged.
    for (const Image& p : {quadrants(), letters()}) {
        ImageLoad back = imaging::decode(imaging::encodePng(p));
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.image->format, p.format);
        EXPECT_EQ(back.image->pixels, p.pixels);
    }
}

// A JPEG with an EXIF block carrying `orientation`, inserted after the start marker.
std::string withExif(const std::string& jpeg, uint16_t orientation, bool bigEndian) {
    // A TIFF header in Intel (II) or Motorola (MM) byte order, with the first directory at offset
    // 8. put16 writes values in the matching order.
    std::string tiff = bigEndian ? std::string("MM\0\x2A\0\0\0\x08", 8) : std::string("II\x2A\0\x08\0\0\0", 8);
    auto put16 = [&](uint16_t v) {
        if (bigEndian)
            tiff += static_cast<char>(v >> 8), tiff += static_cast<char>(v & 0xFF);
        else
            tiff += static_cast<char>(v & 0xFF), tiff += static_cast<char>(v >> 8);
    };
    put16(1);      // one entry
    put16(0x0112); // orientation
    put16(3);      // SHORT
    put16(1), put16(0);
    put16(orientation), put16(0);
    // Four zero bytes as the next-directory offset, ending the directory list.
    tiff += std::string(4, '\0');
    std::string app1 = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two length bytes but not the marker, hence the + 2.
    const size_t len = app1.size() + 2;
    std::string seg = "\xFF\xE1";
    seg += static_cast<char>(len >> 8);
    seg += static_cast<char>(len & 0xFF);
    // The segment goes right after the two-byte start-of-image marker, ahead of the encoder's own
    // segments.
    return jpeg.substr(0, 2) + seg + app1 + jpeg.substr(2);
}

bool dark(const Image& p, int x, int y) {
    // Samples the first channel. The quadrants are 0 or 255, so a threshold of 100 leaves room for
    // JPEG error.
    return p.row(y)[x * p.channels()] < 100;
}

TEST(ImagingTest, JpegExifOrientationIsApplied) {
    const std::string jpeg = imaging::encodeJpeg(quadrants(), 90);
    struct Case {
        uint16_t tag;
        bool bigEndian;
        int w, h;
        // Each case gives the expected size plus one dark and one light sample point. The dark
        // quadrant starts top-left, so tag 3 moves it to bottom-right (28, 12), tag 6 to the
        // top-right of a 16 × 32 result (12, 4), and tag 8 to bottom-left (4, 28). Tags 0 and 9
        // leave the picture as stored.
        int darkX, darkY, lightX, lightY;
    } cases[] = {
        {1, false, 32, 16, 4, 4, 28, 12}, {3, true, 32, 16, 28, 12, 4, 4}, {6, false, 16, 32, 12, 4, 4, 4},
        {6, true, 16, 32, 12, 4, 4, 28},  {8, false, 16, 32, 4, 28, 4, 4}, {0, false, 32, 16, 4, 4, 28, 12},
        {9, false, 32, 16, 4, 4, 28, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ImageLoad load = imaging::decode(withExif(jpeg, c.tag, c.bigEndian));
        ASSERT_TRUE(load) << load.error;
        // decode turns the pixels upright itself, so the loaded image always carries Up.
        EXPECT_EQ(load.image->orientation, Orientation::Up);
        EXPECT_EQ(load.image->width, c.w);
        EXPECT_EQ(load.image->height, c.h);
        EXPECT_TRUE(dark(*load.image, c.darkX, c.darkY));
        EXPECT_FALSE(dark(*load.image, c.lightX, c.lightY));
    }
}

Image textured() {
    // Scaled up with interpolation, then the green channel gets a diagonal ramp, so the picture
    // has detail for the JPEG quality to act on.
    Image p = imaging::scale(quadrants(), 320, 160, true);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.row(y)[x * 4 + 1] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    return p;
}

TEST(ImagingTest, LowestQualityJpegIsSmallerAndStillDecodes) {
    const Image p = textured();
    const std::string low = imaging::encodeJpeg(imaging::grey(p), 0);
    const std::string high = imaging::encodeJpeg(imaging::grey(p), 95);
    // Quality 0 must give less than half the bytes of quality 95.
    EXPECT_LT(low.size() * 2, high.size());
    ImageLoad back = imaging::decode(low);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.image->format, PixelFormat::Grey8);
    EXPECT_EQ(back.image->width, 320);
}

// Sets a PNG's IHDR size and fixes its checksum.
std::string pngWithSize(std::string png, uint32_t w, uint32_t h) {
    // A PNG starts with an 8-byte signature, then the IHDR length and type, so the width sits at
    // bytes 16 to 19 and the height at 20 to 23, big-endian.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at offset 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

std::string jpegWithSize(std::string jpeg, uint16_t w, uint16_t h) {
    // Finds the baseline frame marker, which the encoder must have written. Two length bytes and
    // one precision byte follow it, so the height is at +5 and the width at +7, big-endian.
    const size_t sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = static_cast<char>(h >> 8), jpeg[sof + 6] = static_cast<char>(h & 0xFF);
    jpeg[sof + 7] = static_cast<char>(w >> 8), jpeg[sof + 8] = static_cast<char>(w & 0xFF);
    return jpeg;
}

TEST(ImagingTest, BadFilesAreRefusedWithAClearReason) {
    const std::string png = imaging::encodePng(quadrants());
    const std::string jpeg = imaging::encodeJpeg(quadrants(), 90);
    // Larger and textured, so cutting it to two thirds still leaves the header whole and the cut
    // falls in image data.
    const std::string big = imaging::encodeJpeg(textured(), 90);
    // The oversized cases state 10000 × 6000, which is 60 megapixels and over the limit of 50,
    // while the file itself stays small.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty file"},
        {"text", "hello, this is text\n", "not an image"},
        {"png signature only", png.substr(0, 8), "corrupt PNG"},
        {"truncated png", png.substr(0, png.size() / 2), "PNG"},
        {"corrupt png", png.substr(0, 40) + std::string(200, 'x'), "PNG"},
        {"truncated jpeg", big.substr(0, big.size() * 2 / 3), "truncated JPEG"},
        {"jpeg cut in its header", jpeg.substr(0, 200), "JPEG"},
        {"corrupt jpeg", jpeg.substr(0, 20) + std::string(300, '\x13'), "JPEG"},
        {"oversized png", pngWithSize(png, 10000, 6000), "exceeds the limit of 50 megapixels"},
        // A few bytes stating a 1.9 GB text chunk: refused before any memory is taken for it.
        {"png chunk longer than the file", png.substr(0, 33) + std::string("\x74\x66\x78\x25tEXtabc", 11),
         "a chunk runs past the end of the file"},
        {"oversized jpeg", jpegWithSize(jpeg, 10000, 6000), "exceeds the limit of 50 megapixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageLoad load = imaging::decode(c.bytes);
        EXPECT_FALSE(load);
        // Each reason is looked for as a substring, and no message may contain a line break.
        EXPECT_NE(load.error.find(c.reason), std::string::npos) << load.error;
        EXPECT_EQ(load.error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(imaging::readFile("/nonexistent/picture.png").error, "cannot read the file: no such file");
}

} // namespace
} // namespace morvane
