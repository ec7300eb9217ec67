/*
 * Tests the partner client in ShangjieSDK as pure helpers and end to end. The helpers are the
 * request byte layout, the 32-byte identifier field built from the stored uid over a built-in key,
 * the parsing of replies, and the address taken from preferences. The exchanges run against a
 * scripted FakePartnerServer on loopback. The Heard delegate records identifiers and errors. The
 * exchange tests expect each request to end in exactly one report, after which the shared client
 * is dropped. They also cover replies split over several reads, a reply on a connection left open,
 * a partner that never answers, a refused connection, and one connection per request.
 */
#include "ScanComponent/ShangjieSDK.h"
#include "support/FakePartnerServer.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// kBuiltInKey is 31 bytes, so with no uid it fills the 32-byte field together with one zero byte.
const std::string kBuiltInKey = "7c1e9a4f03b82d65e0f4a91c3d7b258";

std::string header(const std::string& id) {
    // A reply header is 'T' and five bytes, then the identifier. The "five uninterpreted bytes"
    // case shows that bytes 1 to 5 are not checked.
    return std::string("T\0\0\0\0\0", 6) + id;
}

struct Heard : ShangjieSDKDelegate {
    std::vector<std::string> identifiers;
    int errors = 0;
    void shangjieFinish(const std::string& identifier) override { identifiers.push_back(identifier); }
    void shangjieError() override { ++errors; }
    // reports() counts both outcomes, so tests can wait for any report and then check that there
    // was exactly one.
    int reports() const { return errors + static_cast<int>(identifiers.size()); }
};

TEST(ShangjieRequest, BytesFollowTheLayout) {
    const std::vector<uint8_t> jpeg(100, 0xab);
    const std::string field = ShangjieSDK::keyField("", kBuiltInKey);
    const std::string r = ShangjieSDK::request(jpeg, field);
    ASSERT_EQ(r.size(), 148u);
    EXPECT_EQ(r.substr(0, 6), std::string("\x00\x01\x00\x00\x00\x94", 6)) << "length field holds 148";
    EXPECT_EQ(r.substr(6, 32), field);
    EXPECT_EQ(r.substr(38, 10), std::string("XW\0\0\0\0\0\0\0\x64", 10));
    EXPECT_EQ(r.substr(48), std::string(100, '\xab'));
    EXPECT_EQ(ShangjieSDK::request({}, field).substr(2, 4), std::string("\0\0\0\x30", 4));
}

TEST(ShangjieRequest, IdentifierFieldIsTheKeyOverlaidByTheUid) {
    struct Case {
        const char* name;
        std::string uid;
        std::string field;
    } cases[] = {
        {"unset: the built-in key and one zero byte", "", kBuiltInKey + std::string(1, '\0')},
        {"shorter: the rest of the key stays behind it", "abc", "abc" + kBuiltInKey.substr(3) + std::string(1, '\0')},
        {"31 bytes keep the terminating zero", std::string(31, 'u'), std::string(31, 'u') + std::string(1, '\0')},
        {"exactly 32 bytes", std::string(32, 'v'), std::string(32, 'v')},
        {"longer: cut at 32 bytes", std::string(32, 'w') + "tail", std::string(32, 'w')},
        {"UTF-8 counts in bytes", "商家商家商家商家商家商家", std::string("商家商家商家商家商家商家").substr(0, 32)},
    };
    // The uid overlays the key from byte 0 and is cut at 32 bytes, so the field is always 32
    // bytes. For "abc", key bytes 3 to 30 and the zero byte follow it. Twelve 3-byte characters
    // make 36 bytes, which are cut to 32 in the middle of a character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string field = ShangjieSDK::keyField(c.uid, kBuiltInKey);
        ASSERT_EQ(field.size(), 32u);
        EXPECT_EQ(field, c.field);
    }
}

TEST(ShangjieReply, OnlyATWithAnIdentifierAnswers) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> identifier;
    } cases[] = {
        {"identifier", header("pic-7"), "pic-7"},
        {"five uninterpreted bytes", "TABCDEpic-7", "pic-7"},
        {"null", header("null"), std::nullopt},
        {"no identifier", header(""), std::nullopt},
        {"shorter than the header", std::string("T\0\0", 3), std::nullopt},
        {"wrong first byte", "F" + header("pic-7").substr(1), std::nullopt},
        {"empty", "", std::nullopt},
        {"too long", header(std::string(ShangjieSDK::kMaxReplyBytes, 'x')), std::nullopt},
    };
    // The literal identifier "null", an empty identifier, a first byte other than 'T', a reply
    // shorter than 6 bytes and one longer than kMaxReplyBytes all give no identifier.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShangjieSDK::identifierInReply(c.reply), c.identifier);
    }
}

TEST(ShangjieAddress, DefaultsWhenKeysAreMissingOrZero) {
    // This test is not a fixture test, so it makes its own TestHome for preferences.
    TestHome home;
    Preferences& prefs = home.env().preferences();
    struct Case {
        const char* name;
        nlohmann::json host, port, setting;
        std::pair<std::string, int> address;
    } cases[] = {
        {"nothing stored", nullptr, nullptr, nullptr, {"127.0.0.1", 9110}},
        {"port 0", nullptr, 0, nullptr, {"127.0.0.1", 9110}},
        {"port out of range", nullptr, 70000, nullptr, {"127.0.0.1", 9110}},
        {"stored host and port", "partner.example", 9200, nullptr, {"partner.example", 9200}},
        {"empty host", "", 9200, nullptr, {"127.0.0.1", 9200}},
        {"the setting's port stands in for 9110", nullptr, nullptr, "127.0.0.2:7000", {"127.0.0.2", 7000}},
        {"a stored port wins over the setting's", nullptr, 9300, "127.0.0.2:7000", {"127.0.0.2", 9300}},
        {"IPv6 setting", nullptr, nullptr, "[::1]:7001", {"::1", 7001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] :
             {std::pair{ShangjieSDK::kHostKey, c.host}, std::pair{ShangjieSDK::kPortKey, c.port},
              std::pair{"settings.partnerServer", c.setting}}) {
            // A null value removes the key, so each case starts from its own stored state rather
            // than the previous case's.
            if (value.is_null())
                prefs.remove(key);
            else
                prefs.set(key, value);
        }
        EXPECT_EQ(ShangjieSDK::address(), c.address);
    }
}

// One request against a scripted partner on loopback.
class ShangjieExchange : public HomeTest {
protected:
    // Each fixture instance gets its own Heard; the multi-case test replaces it for each case.
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    const std::vector<uint8_t> jpeg = std::vector<uint8_t>{0xff, 0xd8, 0x01, 0x02, 0xff, 0xd9};

    void pointAt(int port) {
        home.env().preferences().set(ShangjieSDK::kHostKey, "127.0.0.1");
        // Storing the host and port makes address() resolve to the fake partner.
        home.env().preferences().set(ShangjieSDK::kPortKey, port);
    }
    void send() { ShangjieSDK::sharedShangjie()->sendWithImageData(jpeg, heard); }
    // Runs the loop (real time, no clock change) until `pred` holds.
    bool until(const std::function<bool()>& pred) { return home.env().loop().runUntil(pred, 10000); }
    bool reported() {
        return until([&] { return heard->reports() > 0; });
    }
};

TEST_F(ShangjieExchange, TheRequestReachesThePartnerWithTheStoredUid) {
    FakePartnerServer partner({{header("pic-7")}});
    pointAt(partner.port());
    home.env().preferences().set(ShangjieSDK::kUidKey, "client-42");
    send();
    ASSERT_TRUE(reported());
    ASSERT_EQ(partner.requests().size(), 1u);
    // The partner's copy of the request must match request() built from the stored uid, byte for
    // byte.
    EXPECT_EQ(partner.requests()[0], ShangjieSDK::request(jpeg, ShangjieSDK::keyField("client-42", kBuiltInKey)));
}

TEST_F(ShangjieExchange, EachRepliedRequestEndsInOneReport) {
    struct Case {
        const char* name;
        FakePartnerServer::Script script;
        std::vector<std::string> identifiers;
        int errors;
    } cases[] = {
        {"identifier, then closed", {{header("pic-7")}}, {"pic-7"}, 0},
        {"null", {{header("null")}}, {}, 1},
        {"wrong first byte", {{"X" + header("pic-7").substr(1)}}, {}, 1},
        {"closed without a reply", {{}}, {}, 1},
        {"split over three sends",
         {{std::string("T\0\0", 3), std::string("\0\0\0pic", 6), "ture-8"}},
         {"picture-8"},
         0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard = std::make_shared<Heard>();
        FakePartnerServer partner(c.script);
        pointAt(partner.port());
        send();
        auto client = ShangjieSDK::sharedShangjie();
        // Each part goes out only once the client holds everything before it, so the
        // parts arrive in separate reads.
        size_t sent = c.script.parts.empty() ? 0 : c.script.parts[0].size();
        for (size_t i = 1; i < c.script.parts.size(); ++i) {
            ASSERT_TRUE(until([&] { return client->replySoFar().size() >= sent; }));
            EXPECT_EQ(heard->reports(), 0) << "a part is no reply yet";
            partner.release();
            sent += c.script.parts[i].size();
        }
        // Dropping the local reference leaves only the SDK's own, so hasShared() shows whether the
        // SDK forgot the client.
        client.reset();
        ASSERT_TRUE(reported());
        home.env().loop().runUntilIdle();
        EXPECT_EQ(heard->identifiers, c.identifiers);
        EXPECT_EQ(heard->errors, c.errors);
        EXPECT_FALSE(ShangjieSDK::hasShared()) << "the client is forgotten after its request";
        // Ten seconds more on the clock must bring no second report from a timer.
        home.env().loop().advance(10'000);
        EXPECT_EQ(heard->reports(), 1) << "no time-out after the reply";
    }
}

TEST_F(ShangjieExchange, AReplyOnAConnectionLeftOpenIsTakenOnceThePartnerFallsQuiet) {
    // The false in the script keeps the connection open, so the reply is complete but never ends
    // in a close.
    FakePartnerServer partner({{header("pic-9")}, false});
    pointAt(partner.port());
    send();
    auto client = ShangjieSDK::sharedShangjie();
    ASSERT_TRUE(until([&] { return client->replySoFar().size() == header("pic-9").size(); }));
    // The report comes only when kReplyQuietMs has passed with no new bytes: nothing happens one
    // millisecond before, and it comes exactly at the limit.
    home.env().loop().advance(ShangjieSDK::kReplyQuietMs - 1);
    EXPECT_EQ(heard->reports(), 0);
    home.env().loop().advance(1);
    EXPECT_EQ(heard->identifiers, std::vector<std::string>{"pic-9"});
    EXPECT_TRUE(until([&] { return partner.closedByClient() == 1; })) << "disConnect closed the connection";
}

TEST_F(ShangjieExchange, APartnerThatNeverAnswersEndsAtTheNinthTick) {
    FakePartnerServer partner({{}, false});
    pointAt(partner.port());
    send();
    ASSERT_TRUE(until([&] { return partner.requests().size() == 1; }));
    // The clock starts only after the request has arrived, so the count of ticks is exact. Eight
    // ticks give nothing and the ninth gives one error.
    home.env().loop().advance(8 * ShangjieSDK::kTickMs);
    EXPECT_EQ(heard->reports(), 0) << "eight ticks are not yet the time-out";
    home.env().loop().advance(ShangjieSDK::kTickMs);
    EXPECT_EQ(heard->errors, 1);
    EXPECT_TRUE(heard->identifiers.empty());
    EXPECT_FALSE(ShangjieSDK::hasShared());
    EXPECT_TRUE(until([&] { return partner.closedByClient() == 1; }));
    // Thirty more ticks must not bring a second report once the client is gone.
    home.env().loop().advance(30 * ShangjieSDK::kTickMs);
    EXPECT_EQ(heard->reports(), 1);
}

TEST_F(ShangjieExchange, ARefusedConnectionFailsWithoutWaitingForTheTimeOut) {
    // The refusal alone must bring the error while the loop runs, without advancing the clock to
    // the time-out.
    pointAt(closedPort());
    send();
    ASSERT_TRUE(reported());
    EXPECT_EQ(heard->errors, 1);
    EXPECT_FALSE(ShangjieSDK::hasShared());
}

TEST_F(ShangjieExchange, EveryRequestUsesAFreshConnection) {
    FakePartnerServer partner({{header("again")}});
    pointAt(partner.port());
    send();
    ASSERT_TRUE(reported());
    // The second send starts only after the first report, and the partner must see a second
    // connection.
    send();
    ASSERT_TRUE(until([&] { return heard->reports() == 2; }));
    EXPECT_EQ(heard->identifiers, (std::vector<std::string>{"again", "again"}));
    EXPECT_EQ(partner.connections(), 2);
}

} // namespace
} // namespace morvane::test
