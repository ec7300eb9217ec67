/*
 * Tests the partner server's request handling directly through answer, then its port binding, then
 * a round trip with the ShangjieSDK client over a real socket. Requests are built with
 * ShangjieSDK::request and compared against replies built by replyFor. The fixture indexes five
 * textured posters, poster-1 to poster-5, and prepares two queries: one from poster 2 as a camera
 * would see it, and one from a picture not in the index.
 */
#include "PartnerServer.h"
#include "ScanComponent/ShangjieSDK.h"
#include "support/TestHome.h"
#include "support/TexturedPicture.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using partner::PartnerServer;
using partner::PictureIndex;

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// A reply is the letter, a zero byte, the big-endian total length including these six header
// bytes, then the text. "poster-2" gives 6 + 8 = 14, so the header is 'T', 0, 0, 0, 0, 14.
std::string replyFor(char first, const std::string& text) {
    const auto total = static_cast<uint32_t>(6 + text.size());
    return std::string{first,
                       '\0',
                       char(total >> 24),
                       char((total >> 16) & 0xff),
                       char((total >> 8) & 0xff),
                       char(total & 0xff)} +
           text;
}

// Collects the identifiers the client reports and counts its errors.
struct Heard : ShangjieSDKDelegate {
    std::vector<std::string> identifiers;
    int errors = 0;
    void shangjieFinish(const std::string& identifier) override { identifiers.push_back(identifier); }
    void shangjieError() override { ++errors; }
};

class PartnerServerTest : public HomeTest {
protected:
    PictureIndex index() {
        PictureIndex i;
        for (uint32_t seed = 1; seed <= 5; ++seed)
            i.add("poster-" + std::to_string(seed), texturedPicture(seed));
        return i;
    }
    const std::string key = ShangjieSDK::keyField("", "7c1e9a4f03b82d65e0f4a91c3d7b258");
    const std::string known = recognitionQuery(texturedPicture(2), {0.7, 3, 0.2});
    const std::string unknown = recognitionQuery(texturedPicture(99), {0.7, 0, 0});
};

TEST_F(PartnerServerTest, AnswersTheIdentifierOrNullAndRefusesMalformedRequests) {
    PartnerServer server(index(), {});
    EXPECT_EQ(server.answer(ShangjieSDK::request(bytesOf(known), key)), replyFor('T', "poster-2"));
    // A well-formed request whose picture matches nothing, or holds no picture, gets T with the
    // text null rather than an error.
    EXPECT_EQ(server.answer(ShangjieSDK::request(bytesOf(unknown), key)), replyFor('T', "null"));
    EXPECT_EQ(server.answer(ShangjieSDK::request(bytesOf("no picture"), key)), replyFor('T', "null"));

    // Each altered copy differs from a valid request in one byte; these, and a too-short request,
    // get the empty E reply.
    std::string wrongLength = ShangjieSDK::request(bytesOf(known), key);
    wrongLength[47] = char(wrongLength[47] + 1);
    std::string notXW = ShangjieSDK::request(bytesOf(known), key);
    notXW[38] = 'Y';
    for (const auto& bad : {wrongLength, notXW, std::string("short")})
        EXPECT_EQ(server.answer(bad), replyFor('E', ""));
}

TEST_F(PartnerServerTest, ARequiredKeyRefusesOtherClients) {
    // With a required key, a request made with the default key is refused, and one whose key field
    // carries the required key is answered.
    PartnerServer server(index(), {"127.0.0.1", 0, "shop-7"});
    EXPECT_EQ(server.answer(ShangjieSDK::request(bytesOf(known), key)), replyFor('E', ""));
    EXPECT_EQ(server.answer(ShangjieSDK::request(bytesOf(known), ShangjieSDK::keyField("shop-7", key))),
              replyFor('T', "poster-2"));
}

TEST_F(PartnerServerTest, ASecondServerOnAPortInUseFails) {
    PartnerServer first(index(), {"127.0.0.1", 0, ""});
    std::string why;
    const int port = first.bind(why);
    ASSERT_GT(port, 0) << why;
    PartnerServer second(index(), {"127.0.0.1", port, ""});
    // bind returns 0 on failure and explains why in the string.
    EXPECT_EQ(second.bind(why), 0);
    EXPECT_NE(why.find("in use"), std::string::npos) << why;
}

TEST_F(PartnerServerTest, TheClientHearsTheIdentifierOverTheWire) {
    PartnerServer server(index(), {"127.0.0.1", 0, ""});
    std::string why;
    const int port = server.bind(why);
    ASSERT_GT(port, 0) << why;
    server.start();
    // Points the shared client at the local server through preferences.
    home.env().preferences().set(ShangjieSDK::kHostKey, "127.0.0.1");
    home.env().preferences().set(ShangjieSDK::kPortKey, port);
    auto heard = std::make_shared<Heard>();
    ShangjieSDK::sharedShangjie()->sendWithImageData(bytesOf(known), heard);
    // The reply arrives asynchronously, so the loop runs until the delegate hears it or the limit
    // passes.
    ASSERT_TRUE(home.env().loop().runUntil([&] { return !heard->identifiers.empty(); }, 10000));
    EXPECT_EQ(heard->identifiers, std::vector<std::string>{"poster-2"});
    ShangjieSDK::sharedShangjie()->sendWithImageData(bytesOf(unknown), heard);
    ASSERT_TRUE(home.env().loop().runUntil([&] { return heard->errors > 0; }, 10000));
    EXPECT_EQ(heard->errors, 1) << "null is no identifier";
}

} // namespace
} // namespace morvane::test
