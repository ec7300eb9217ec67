/*
 * Tests recognition of registered pictures by PictureIndex and the PerceptualHash it is paired
 * with. Each PictureIndexTest case starts from an index of 20 textured posters. It builds
 * camera-like queries with recognitionQuery, decodes them back to images and checks that recognise
 * returns the right identifier or nothing. Separate tests cover how the hash trims the paper
 * around a picture. Another covers the folder round trip: registerPicture validates and stores a
 * file, and load reads the folder back and reports the files it could not read.
 */
#include "PictureIndex.h"
#include "PerceptualHash.h"
#include "support/TestHome.h"
#include "support/TexturedPicture.h"

#include "platform/FileUtil.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using partner::PerceptualHash;
using partner::PictureIndex;

ImageLoad decoded(const std::string& jpeg) {
    return imaging::decode(jpeg);
}

class PictureIndexTest : public HomeTest {
protected:
    PictureIndex index;
    // Runs before every test, so each test starts with the same 20 entries, poster-1 to poster-20,
    // from seeds 1 to 20. Tests that count entries rely on this.
    void SetUp() override {
        for (uint32_t seed = 1; seed <= 20; ++seed)
            index.add("poster-" + std::to_string(seed), texturedPicture(seed));
    }
};

// Recognition is a matter of rates (bench/partner_bench measures them): each way of
// showing a picture finds most of the posters, and never another poster.
TEST_F(PictureIndexTest, ARegisteredPictureIsRecognisedAsACameraShowsIt) {
    struct Case {
        const char* name;
        Showing showing;
    } cases[] = {
        {"as registered", {0.8, 0, 0}}, {"smaller", {0.6, 0, 0}},       {"filling the view", {1.0, 0, 0}},
        {"turned left", {0.8, 4, 0}},   {"turned right", {0.8, -4, 0}}, {"lighter", {0.8, 0, 0.25}},
        {"darker", {0.8, 0, -0.3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int found = 0;
        // Four of the registered seeds. With the threshold of 3 below, a showing may miss one
        // poster, but any match it returns must carry that poster's own identifier.
        for (uint32_t seed : {3u, 11u, 17u, 19u}) {
            ImageLoad query = decoded(recognitionQuery(texturedPicture(seed), c.showing));
            ASSERT_TRUE(query) << query.error;
            if (const auto match = index.recognise(*query.image)) {
                EXPECT_EQ(match->identifier, "poster-" + std::to_string(seed));
                ++found;
            }
        }
        EXPECT_GE(found, 3);
    }
}

TEST_F(PictureIndexTest, AnUnregisteredPictureIsNoMatch) {
    // Seeds 1000 to 1009 lie outside the 1 to 20 registered in SetUp, so any match here is a false
    // one.
    for (uint32_t seed = 1000; seed < 1010; ++seed) {
        ImageLoad query = decoded(recognitionQuery(texturedPicture(seed), {0.8, 0, 0}));
        ASSERT_TRUE(query);
        EXPECT_FALSE(index.recognise(*query.image)) << seed;
    }
    // A blank view holds nothing to recognise.
    EXPECT_FALSE(index.recognise(Image::make(100, 150, PixelFormat::Grey8, 255)));
}

TEST_F(PictureIndexTest, RegisteringAgainReplacesThePicture) {
    // Re-adds an existing identifier with a different picture. The old picture must stop matching,
    // the new one must match under the old name, and the count stays at 20 rather than growing to
    // 21.
    index.add("poster-3", texturedPicture(500));
    ImageLoad old = decoded(recognitionQuery(texturedPicture(3), {}));
    ImageLoad now = decoded(recognitionQuery(texturedPicture(500), {}));
    EXPECT_FALSE(index.recognise(*old.image));
    ASSERT_TRUE(index.recognise(*now.image));
    EXPECT_EQ(index.recognise(*now.image)->identifier, "poster-3");
    EXPECT_EQ(index.size(), 20u);
}

// Lays a poster on a sheet of grey 250 with its top-left corner at (x0, y0). It copies one byte
// per pixel, so the poster must use one byte per pixel and must fit inside the sheet at that
// offset.
Image onPaper(const Image& poster, int width, int height, int x0, int y0) {
    Image paper = Image::make(width, height, PixelFormat::Grey8, 250);
    for (int y = 0; y < poster.height; ++y)
        for (int x = 0; x < poster.width; ++x)
            paper.row(y0 + y)[x0 + x] = poster.row(y)[x];
    return paper;
}

TEST(PerceptualHashTest, ThePaperAroundAPictureDoesNotCount) {
    const Image poster = texturedPicture(7, 80, 120);
    const Image one = onPaper(poster, 200, 300, 70, 40);
    // trimmed should cut the 250 border back to the 80 × 120 poster, within 4 pixels each way.
    const Image cut = PerceptualHash::trimmed(one);
    EXPECT_NEAR(cut.width, 80, 4);
    EXPECT_NEAR(cut.height, 120, 4);
    // The same poster on a different sheet size and offset must hash within distance 4. Another
    // poster on the same sheet must be farther than 16, so the hash follows the picture and not
    // its margins.
    EXPECT_LE(PerceptualHash::distance(PerceptualHash::of(one), PerceptualHash::of(onPaper(poster, 120, 160, 5, 33))),
              4);
    EXPECT_GT(PerceptualHash::distance(PerceptualHash::of(one),
                                       PerceptualHash::of(onPaper(texturedPicture(8, 80, 120), 200, 300, 70, 40))),
              16);
    // A blank sheet is all paper: nothing is cut.
    EXPECT_EQ(PerceptualHash::trimmed(Image::make(50, 60, PixelFormat::Grey8, 250)).width, 50);
}

TEST(PictureFolder, RegisterKeepsPicturesUnderValidIdentifiersOnly) {
    TestHome home;
    const auto dir = makeTempDir("morvane-partner");
    const auto png = dir / "in.png";
    ASSERT_TRUE(writeFileAtomic(png, imaging::encodePng(texturedPicture(9))));
    ASSERT_TRUE(writeFileAtomic(dir / "not-a-picture.png", "hello"));
    const auto folder = dir / "pictures";
    std::string why;
    // Each string breaks the identifier rule in one way: empty, a path part, a leading dot, a
    // slash, a space or non-ASCII letters. None may be stored, and the escape.png check after the
    // loop confirms that "../escape" wrote nothing outside the folder.
    for (const char* bad : {"", "../escape", ".hidden", "a/b", "name with space", "商家"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PictureIndex::registerPicture(folder, bad, png, why));
        EXPECT_NE(why.find("not valid"), std::string::npos) << why;
    }
    EXPECT_FALSE(PictureIndex::registerPicture(folder, "text", dir / "not-a-picture.png", why));
    EXPECT_NE(why.find("no PNG or JPEG"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.png"));

    ASSERT_TRUE(PictureIndex::registerPicture(folder, "poster_9.v1", png, why)) << why;
    EXPECT_TRUE(std::filesystem::exists(folder / "poster_9.v1.png"));
    // A file with an image extension but unreadable content. load must skip it, list it by file
    // name in skipped, and still load the one good picture.
    ASSERT_TRUE(writeFileAtomic(folder / "broken.jpg", "not a jpeg"));
    std::vector<std::string> skipped;
    PictureIndex loaded = PictureIndex::load(folder, &skipped);
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(skipped, std::vector<std::string>{"broken.jpg"});
    ImageLoad query = imaging::decode(recognitionQuery(texturedPicture(9), {}));
    ASSERT_TRUE(loaded.recognise(*query.image));
    EXPECT_EQ(loaded.recognise(*query.image)->identifier, "poster_9.v1");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace morvane::test
