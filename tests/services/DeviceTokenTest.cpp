/*
 * Tests the device-token service: how it reads the push service's reply as yes or no, when it
 * keeps a token in preferences and stops sending more, and how pushed texts become unread
 * messages. The Push fixture installs fake UI and HTTP facilities in the home environment and
 * opens the database. Requests complete only when the home loop runs.
 */
#include "services/DeviceToken.h"
#include "store/DB.h"
#include "store/MessageDB.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

class Push : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        ASSERT_TRUE(DB::open());
    }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

} // namespace

// Only the first character after leading blanks decides. Y, 1, t, y and 9 are accepted, while 0,
// f, n and an empty or blank reply are refused. A JSON object starting with { is refused even
// though it holds true.
TEST(DeviceTokenReply, ReadsTrueByItsFirstCharacterAfterBlanks) {
    struct Case {
        std::string reply;
        bool accepted;
    } cases[] = {{"Y", true},
                 {" 1", true},
                 {"true", true},
                 {"\tyes", true},
                 {"9", true},
                 {"0", false},
                 {"false", false},
                 {"", false},
                 {"   ", false},
                 {"no", false},
                 {"{\"result\":true}", false}};
    for (const auto& c : cases)
        EXPECT_EQ(DeviceToken::replyReadsTrue(c.reply), c.accepted) << "[" << c.reply << "]";
    // The token is sent without its angle brackets and inner spaces.
    EXPECT_EQ(DeviceToken::tokenText("<0a1b 2c3d>"), "0a1b2c3d");
}

TEST_F(Push, TokenIsStoredOnlyOnceTheServiceAcceptsIt) {
    struct Case {
        HttpResponse reply;
        bool stored;
    } cases[] = {
        {replyWith("false"), false}, {replyWith("", 0), false}, {replyWith("Y", 500), false}, {replyWith(" 1"), true}};
    for (const auto& c : cases) {
        // Each case gets a fresh fake, so requests() counts only that case's calls.
        auto fake = std::make_shared<FakeHttp>(home.env().loop());
        fake->route("/loganal/messagepush/iphone/save.action?imei=", c.reply);
        home.env().facilities().http = fake;
        // The optional stays empty if the callback never runs, so the comparison tells "not
        // called" apart from false.
        std::optional<bool> outcome;
        DeviceToken::shared().postToken("ab12", [&outcome](bool ok) { outcome = ok; });
        home.env().loop().runUntilIdle();
        ASSERT_EQ(fake->requests().size(), 1u);
        EXPECT_NE(fake->requests()[0].url.find("&deviceToken=ab12"), std::string::npos);
        EXPECT_EQ(outcome, c.stored);
        EXPECT_EQ(home.env().preferences().getString(DeviceToken::kKey), c.stored ? "ab12" : "");
    }
    // Registered: a later token is not sent again.
    auto fake = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = fake;
    // Once a token is stored, a different one is neither sent nor stored, and the call needs no
    // callback.
    DeviceToken::shared().postToken("cd34");
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_EQ(home.env().preferences().getString(DeviceToken::kKey), "ab12");
}

TEST_F(Push, PushedTextsAreKeptAsUnreadMessages) {
    // Blanks and newlines alone save nothing, and the result is id 0.
    EXPECT_EQ(DeviceToken::saveMsg("  \n "), 0);
    // With true the text is kept as a page address, trimmed of its surrounding blanks.
    const int64_t web = DeviceToken::receiveMsg(true, " http://morvane.cn/news/1 ");
    const int64_t plain = DeviceToken::saveMsg("新版本已发布，it's here");
    ASSERT_GT(web, 0);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(ui->lastAlert()->title, "您有新信息!");
    EXPECT_EQ(ui->lastAlert()->buttons, (std::vector<std::string>{"关闭", "显示"}));
    // Two unread messages show that the blank text was not stored.
    EXPECT_EQ(MessageDB::NewMessageCount(), 2);

    // An unknown id gives a default MessageData, so the field checks below fail instead of
    // indexing an empty result.
    auto byId = [](int64_t id) {
        auto found = MessageDB::getMessageByID(id);
        return found.empty() ? MessageData{} : found[0];
    };
    const MessageData w = byId(web), p = byId(plain);
    EXPECT_EQ(w._htmlurl, "http://morvane.cn/news/1");
    EXPECT_EQ(p._htmlurl, "");
    EXPECT_EQ(p._content, "新版本已发布，it's here");
    EXPECT_EQ(p._type, "APNS");
    EXPECT_EQ(p._isreaded, 0);
    ASSERT_TRUE(p._dateline);
    // The dateline is always filled, as a date-and-time text of exactly 16 characters.
    EXPECT_EQ(p._dateline->size(), 16u) << *p._dateline;
}
