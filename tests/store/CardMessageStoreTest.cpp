/*
 * Exercises the card and message tables through CardDB, MessageDB, UserMessage, UserCard and
 * RegionMgr. The parameterised suite runs each test logged out, against the shared database, and
 * logged in, against the user's database. SetUp checks that both stores switch with the login. The
 * Accounts tests move between the two stores by logging in and out. They also cover the rows that
 * come from the service, keyed by msgUUID, and the region tree of the resource database.
 */
#include "account/Users.h"
#include "platform/FileUtil.h"
#include "store/CardDB.h"
#include "store/DB.h"
#include "store/MessageDB.h"
#include "store/RegionMgr.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
namespace fs = std::filesystem;

namespace {

// Texts that must reach the database and come back unchanged.
const std::vector<std::string> kHostile = {
    "it's", "'); DROP TABLE Card; --", "%@ %d %s", "a\\b\"c", "张三 · 李四", "line\nbreak", "' OR '1'='1"};

CardMessage card(const std::string& name) {
    // Every text is set so that trimming, punctuation and the guid-named image files can be
    // checked after a round trip. qqCard has blanks at both ends on purpose.
    CardMessage c;
    c.nameCard = name;
    c.jobCard = "工程师";
    c.phoneNumCard = "13800000000";
    c.companyCard = "公司:Morvane";
    c.addressCard = "上海; 1号";
    c.emailCard = "a@b.cn";
    c.weiboCard = "http://weibo.com/x";
    c.qqCard = "  QQ:12345  ";
    c.URLCard = "http://x.cn";
    c.imageNum = 3;
    c.guid = "G-" + name;
    c.isDefault = 1;
    return c;
}

MessageData message(const std::string& title, const std::string& dateline, const std::string& uuid = "") {
    MessageData m;
    m._title = title;
    m._content = "content of " + title;
    m._htmlurl = "";
    m._dateline = dateline;
    m._type = "0";
    // An empty uuid leaves msgUUID absent rather than empty, so such a message is left out of the
    // list sent to the service.
    if (!uuid.empty())
        m.msgUUID = uuid;
    return m;
}

std::vector<std::string> names(const std::vector<CardMessage>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards)
        out.push_back(c.nameCard.value_or("-"));
    return out;
}

std::vector<std::vector<std::string>> titles(const std::vector<std::vector<MessageData>>& groups) {
    std::vector<std::vector<std::string>> out;
    for (const auto& g : groups) {
        out.emplace_back();
        for (const auto& m : g)
            out.back().push_back(m._title.value_or("-"));
    }
    return out;
}

// Each test runs once in the shared store (logged out) and once in a user's store.
class CardsAndMessages : public test::HomeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The shared template's welcome message is not part of these tests.
        DB::open()->exec("DELETE FROM Message");
        if (perUser()) {
            ASSERT_TRUE(Users::shared().loginUser("42", "I", "A"));
        }
        // Checks that the store in use follows the parameter: the per-user class only after a
        // login.
        ASSERT_EQ(CardDB::cardClass() == DbManager::StoreClass::PerUser, perUser());
        ASSERT_EQ(MessageDB::messageClass() == DbManager::StoreClass::PerUser, perUser());
    }
    bool perUser() const { return GetParam(); }
    // Opens the database the DB classes are expected to use for this run, for direct SQL checks.
    std::shared_ptr<Database> db() { return perUser() ? UserDB::open() : DB::open(); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothStores, CardsAndMessages, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PerUser" : "Shared"; });

TEST_P(CardsAndMessages, CardUpdateInsertsIntoAnEmptyTableThenChangesIt) {
    // With no card, isExistCard returns -1. After an insert it returns the row id.
    EXPECT_EQ(CardDB::isExistCard(), -1);
    EXPECT_TRUE(CardDB::getDataArray().empty());
    ASSERT_TRUE(CardDB::updataWithCardMessage(card("Li")));
    const int64_t id = CardDB::isExistCard();
    EXPECT_GT(id, 0);
    auto cards = CardDB::getDataArray();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].m_id, id);
    EXPECT_EQ(cards[0].qqCard, "QQ:12345") << "blanks around the note are stripped";
    EXPECT_EQ(cards[0].addressCard, "上海; 1号");
    EXPECT_EQ(cards[0].imageNum, 3);
    EXPECT_EQ(cards[0].isDefault, 1);
    EXPECT_EQ(cards[0].guid, "G-Li");

    CardMessage changed = card("Wang");
    changed.imageNum = 5;
    // With one card already present, the update overwrites that row, so the id stays the same and
    // the list still holds one card.
    ASSERT_TRUE(CardDB::updataWithCardMessage(changed));
    EXPECT_EQ(names(CardDB::getDataArray()), std::vector<std::string>{"Wang"}) << "the update, not a second card";
    EXPECT_EQ(CardDB::getDataArray()[0].imageNum, 5);
    EXPECT_EQ(CardDB::isExistCard(), id);
}

TEST_P(CardsAndMessages, CardNullAndNullTextsReadAsEmpty) {
    // A text that is absent, "(null)" or "null" reads back as an empty string. An absent guid
    // stays absent.
    CardMessage c; // every text absent
    c.jobCard = "(null)";
    c.emailCard = "null";
    ASSERT_TRUE(CardDB::insertWithCardMessage(c));
    auto cards = CardDB::getDataArray();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].nameCard, "");
    EXPECT_EQ(cards[0].jobCard, "");
    EXPECT_EQ(cards[0].emailCard, "");
    EXPECT_FALSE(cards[0].guid);
}

TEST_P(CardsAndMessages, CardDeletionRemovesOrMarksAndTheNextUpdateRevives) {
    ASSERT_TRUE(CardDB::insertWithCardMessage(card("Li")));
    const auto documents = home.env().paths().documents;
    // The card's image files are named after its guid with the suffixes shown. Deletion removes
    // all three.
    for (const char* file : {"G-Li.png", "G-Li_qr.png", "G-Li_cardMessage.png"})
        ASSERT_TRUE(writeFileAtomic(documents / file, "png"));
    ASSERT_TRUE(CardDB::delWithCardMessage(CardDB::getDataArray().at(0)));
    for (const char* file : {"G-Li.png", "G-Li_qr.png", "G-Li_cardMessage.png"})
        EXPECT_FALSE(fs::exists(documents / file)) << file;
    EXPECT_TRUE(CardDB::getDataArray().empty());
    // The shared store removes the row outright, so no card id remains.
    if (!perUser()) {
        EXPECT_EQ(CardDB::isExistCard(), -1);
        return;
    }
    // The per-user card stays, marked, for sync; the next update brings it back live.
    auto row = db()->queryOne("SELECT isdel, createTime FROM Card");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer("isdel"), -1);
    // createTime is stored as a 19-character date and time, as in 2013-05-01 08:30:00.
    EXPECT_EQ(row->text("createTime").size(), 19u);
    ASSERT_TRUE(CardDB::updataWithCardMessage(card("Li")));
    EXPECT_EQ(db()->queryOne("SELECT isdel FROM Card")->integer("isdel"), 0);
    EXPECT_EQ(names(CardDB::getDataArray()), std::vector<std::string>{"Li"});
}

TEST_P(CardsAndMessages, CardGuidNeverReachesOutsideTheDocuments) {
    const fs::path outside = home.dir() / "outside.png";
    const fs::path nested = home.env().paths().documents / "user" / "x.png";
    ASSERT_TRUE(writeFileAtomic(outside, "keep"));
    fs::create_directories(nested.parent_path());
    ASSERT_TRUE(writeFileAtomic(nested, "keep"));
    // Each guid points outside the documents folder or into a subfolder. Deletion must still
    // succeed and leave both files in place.
    for (const std::string& guid :
         std::vector<std::string>{"../outside", "user/x", "/tmp/../" + home.dir().string() + "/outside"}) {
        CardMessage c = card("Li");
        c.guid = guid;
        ASSERT_TRUE(CardDB::insertWithCardMessage(c));
        EXPECT_TRUE(CardDB::delWithCardMessage(CardDB::getDataArray().at(0))) << guid;
        EXPECT_TRUE(fs::exists(outside)) << guid;
        EXPECT_TRUE(fs::exists(nested)) << guid;
    }
}

TEST_P(CardsAndMessages, HostileValuesRoundTrip) {
    for (const std::string& value : kHostile) {
        CardMessage c;
        // Member pointers put the same value into every text field, guid included.
        for (auto field : {&CardMessage::nameCard, &CardMessage::jobCard, &CardMessage::phoneNumCard,
                           &CardMessage::companyCard, &CardMessage::addressCard, &CardMessage::emailCard,
                           &CardMessage::weiboCard, &CardMessage::qqCard, &CardMessage::URLCard, &CardMessage::guid})
            c.*field = value;
        // Each pass updates the single card, so the table still holds one row at the end.
        ASSERT_TRUE(CardDB::updataWithCardMessage(c)) << value;
        CardMessage back = CardDB::getDataArray().at(0);
        EXPECT_EQ(back.nameCard, value);
        EXPECT_EQ(back.qqCard, value);
        EXPECT_EQ(back.URLCard, value);
        EXPECT_EQ(back.guid, value);

        // The value is also used as the msgUUID, so the message comes back found by its id with
        // every text unchanged.
        MessageData m = message(value, "2013-05-01 08:30:00", value);
        m._content = value;
        m._author = value;
        const int64_t id = MessageDB::insertWithMessage(m);
        ASSERT_GT(id, 0) << value;
        auto stored = MessageDB::getMessageByID(id);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]._title, value);
        EXPECT_EQ(stored[0]._content, value);
        EXPECT_EQ(stored[0]._author, value);
        EXPECT_EQ(stored[0].msgUUID, value);
    }
    EXPECT_TRUE(db()->tableExists("Card"));
    EXPECT_EQ(db()->queryOne("SELECT COUNT(*) AS n FROM Card")->integer("n"), 1);
}

TEST_P(CardsAndMessages, MessagesGroupByDateNewestFirstAndCountUnread) {
    // These date lines have no seconds. Only the date part is checked against them.
    const int64_t a = MessageDB::insertWithMessage(message("a", "2013-05-01 08:30"));
    MessageDB::insertWithMessage(message("b", "2013-05-02 07:00"));
    MessageDB::insertWithMessage(message("c", "2013-05-01 09:45"));
    ASSERT_GT(a, 0);
    // Groups are ordered by date, newest first, so 2013-05-02 holds only b. Within 2013-05-01, c,
    // which was inserted later, comes before a.
    EXPECT_EQ(titles(MessageDB::getDataArrayWithTime()), (std::vector<std::vector<std::string>>{{"b"}, {"c", "a"}}));
    auto first = MessageDB::getMessageByID(a).at(0);
    EXPECT_EQ(first._date, "2013-05-01");
    // A message received here carries the local time of its insertion, not its date line's.
    ASSERT_TRUE(first._time);
    // A time of day written as HH:MM is five characters with a colon at index 2.
    EXPECT_EQ(first._time->size(), 5u);
    EXPECT_EQ((*first._time)[2], ':');
    // All three messages start unread.
    EXPECT_EQ(MessageDB::NewMessageCount(), 3);

    first._isreaded = 1;
    ASSERT_TRUE(MessageDB::updataWithMessage(first));
    auto read = MessageDB::getMessageByID(a).at(0);
    EXPECT_EQ(read._isreaded, 1);
    EXPECT_EQ(read.isdel, 1) << "per user, reading sets the status to 1; the shared status stays 1 by default";
    // Only a is read now, so two of the three remain unread.
    EXPECT_EQ(MessageDB::NewMessageCount(), 2);

    ASSERT_TRUE(MessageDB::delWithMessage(read));
    EXPECT_EQ(titles(MessageDB::getDataArrayWithTime()), (std::vector<std::vector<std::string>>{{"b"}, {"c"}}));
    EXPECT_TRUE(MessageDB::getMessageByID(a).empty());
    // The marked row is hidden from both the grouped list and the lookup by id.
    EXPECT_EQ(db()->queryOne("SELECT isdel FROM Message WHERE _id = ?", {a})->integer("isdel"), -1)
        << "deletion only marks the row";
    // The count stays 2 because a was already read before it was deleted.
    EXPECT_EQ(MessageDB::NewMessageCount(), 2);
}

TEST_P(CardsAndMessages, ReadingSetsTheStatusOnlyInTheUserStore) {
    MessageData m = message("a", "2013-05-01 08:30", "U-1");
    m.isdel = 0; // unread at the service
    const int64_t id = MessageDB::insertWithMessage(m);
    // The status is forced to 0 directly in the row, whatever the insert stored.
    db()->exec("UPDATE Message SET isdel = 0 WHERE _id = ?", {id});
    auto got = MessageDB::getMessageByID(id).at(0);
    got._isreaded = 1;
    ASSERT_TRUE(MessageDB::updataWithMessage(got));
    // In the shared store, reading leaves the forced 0 in place. In the user's store it becomes 1.
    EXPECT_EQ(MessageDB::getMessageByID(id).at(0).isdel, perUser() ? 1 : 0);
}

namespace {
class Accounts : public test::HomeTest {
protected:
    // This fixture is not parameterised. It starts logged out, with the shared Message table
    // cleared.
    void SetUp() override { DB::open()->exec("DELETE FROM Message"); }
};
} // namespace

TEST_F(Accounts, EachStoreSeesOnlyItsOwnCardsAndMessages) {
    ASSERT_TRUE(CardDB::insertWithCardMessage(card("shared")));
    ASSERT_GT(MessageDB::insertWithMessage(message("shared", "2013-05-01 08:30")), 0);

    ASSERT_TRUE(Users::shared().loginUser("7", "I", "A"));
    // Once the user is logged in, the shared card and message are no longer visible.
    EXPECT_TRUE(CardDB::getDataArray().empty());
    EXPECT_EQ(CardDB::isExistCard(), -1);
    EXPECT_TRUE(MessageDB::getDataArrayWithTime().empty());
    EXPECT_EQ(MessageDB::NewMessageCount(), 0);
    ASSERT_TRUE(CardDB::updataWithCardMessage(card("mine")));
    ASSERT_GT(MessageDB::insertWithMessage(message("mine", "2013-05-02 08:30")), 0);
    EXPECT_EQ(names(CardDB::getDataArray()), std::vector<std::string>{"mine"});

    // Registered, awaiting the account number: still the user's store.
    Users::shared().setUserStatus(Users::Registered);
    EXPECT_EQ(titles(MessageDB::getDataArrayWithTime()), (std::vector<std::vector<std::string>>{{"mine"}}));

    Users::shared().logout();
    EXPECT_EQ(names(CardDB::getDataArray()), std::vector<std::string>{"shared"});
    EXPECT_EQ(titles(MessageDB::getDataArrayWithTime()), (std::vector<std::vector<std::string>>{{"shared"}}));
    // The shared message was never read, so it alone counts as new.
    EXPECT_EQ(MessageDB::NewMessageCount(), 1);
}

TEST_F(Accounts, MessagesFromTheServiceTakeTheirDateLineAndStatus) {
    ASSERT_TRUE(Users::shared().loginUser("8", "I", "A"));
    struct Case {
        std::string uuid, dateline;
        int status;
        std::string date, time;
        int read;
    };
    // A status of 1 marks the message read, while 0 and 3 leave it unread. The date and time are
    // split from the date line at its blank.
    const std::vector<Case> cases = {
        {"U-read", "2013-05-01 08:30:00", 1, "2013-05-01", "08:30:00", 1},
        {"U-unread", "2013-05-02 09:00:00", 0, "2013-05-02", "09:00:00", 0},
        {"U-other", "2013-05-03 10:00:00", 3, "2013-05-03", "10:00:00", 0},
        // A date line without a blank has no time of day (it once threw out of range).
        {"U-noblank", "2013-05-04", 0, "2013-05-04", "", 0},
    };
    for (const auto& c : cases) {
        MessageData m = message(c.uuid, c.dateline, c.uuid);
        m.isdel = c.status;
        EXPECT_FALSE(UserMessage::isExists(c.uuid));
        ASSERT_TRUE(UserMessage::insertWithUserMessage(m)) << c.uuid;
        EXPECT_TRUE(UserMessage::isExists(c.uuid));
        auto row = UserDB::open()->queryOne("SELECT * FROM Message WHERE msgUUID = ?", {c.uuid});
        ASSERT_TRUE(row);
        auto stored = MessageData::fromRow(*row);
        EXPECT_EQ(stored._date, c.date) << c.uuid;
        EXPECT_EQ(stored._time, c.time) << c.uuid;
        EXPECT_EQ(stored._isreaded, c.read) << c.uuid;
        EXPECT_EQ(stored.isdel, c.status) << c.uuid;
    }
    // U-unread, U-other and U-noblank are unread, which makes three.
    EXPECT_EQ(MessageDB::NewMessageCount(), 3);

    // The service reports the message read and moved: changed by its msgUUID.
    MessageData later = message("ignored", "2013-06-01 12:00:00", "U-unread");
    later.isdel = 1;
    ASSERT_TRUE(UserMessage::updataWithUserMessage(later));
    auto row = UserDB::open()->queryOne("SELECT * FROM Message WHERE msgUUID = 'U-unread'");
    auto stored = MessageData::fromRow(*row);
    EXPECT_EQ(stored._title, "U-unread") << "only the date line, read flag and status change";
    EXPECT_EQ(stored._date, "2013-06-01");
    EXPECT_EQ(stored._time, "12:00:00");
    EXPECT_EQ(stored._isreaded, 1);
    // U-unread is now read, leaving U-other and U-noblank.
    EXPECT_EQ(MessageDB::NewMessageCount(), 2);

    // The list sent to the service: every message with a msgUUID and its status.
    ASSERT_GT(MessageDB::insertWithMessage(message("push", "2013-05-05 01:00")), 0);
    auto list = UserMessage::messageList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (nlohmann::json{{"messageStatus", 1}, {"messageUUID", "U-read"}}));
    // U-unread now reports status 1 after the update above.
    EXPECT_EQ(list[1], (nlohmann::json{{"messageStatus", 1}, {"messageUUID", "U-unread"}}));
}

TEST_F(Accounts, UserCardFromTheServiceKeepsItsStatusAndTime) {
    ASSERT_TRUE(Users::shared().loginUser("9", "I", "A"));
    UserCard c;
    // Only the CardMessage part is assigned. The UserCard fields are set below.
    static_cast<CardMessage&>(c) = card("Li");
    c.isdel = 1;
    c.createTime = "2013-05-01 08:30:00";
    ASSERT_TRUE(UserCard::insertWithUserCard(c));
    auto bean = UserCard::nameCardBean();
    EXPECT_EQ(bean["name"], "Li");
    EXPECT_EQ(bean["isdel"], 1);
    EXPECT_EQ(bean["createTime"], "2013-05-01 08:30:00");

    c.nameCard = "Wang";
    c.isdel = -1;
    c.createTime = "2013-06-01 00:00:00";
    ASSERT_TRUE(UserCard::updataWithUserCard(c));
    bean = UserCard::nameCardBean();
    EXPECT_EQ(bean["name"], "Wang");
    EXPECT_EQ(bean["isdel"], -1);
    EXPECT_EQ(bean["createTime"], "2013-06-01 00:00:00");
    // Status -1 written through updataWithUserCard hides the card from CardDB's list.
    EXPECT_TRUE(CardDB::getDataArray().empty()) << "a card deleted at the service is not listed";
}

TEST_F(Accounts, RegionsComeFromTheResourceTreeWithTheirParentsName) {
    auto top = RegionMgr::findChildByPID(RegionMgr::kTopLevelParent);
    ASSERT_FALSE(top.empty());
    for (const auto& r : top) {
        // Every child of the top-level parent reports parent id 2 and the same parent name.
        EXPECT_EQ(r.parent_id, 2);
        EXPECT_EQ(r.parent_name, "全国");
    }
    EXPECT_EQ(top.front().region_name, "北京");
    auto below = RegionMgr::findChildByPID(top.front().region_id);
    for (const auto& r : below)
        EXPECT_EQ(r.parent_name, "北京");
    // A negative parent id finds no regions.
    EXPECT_TRUE(RegionMgr::findChildByPID(-5).empty());
}
