/*
 * Drives the history, favourites, name card and message exchanges of Sync and SyncChains against a
 * FakeHttp that records each request body and answers from per-path routes. Every test starts
 * logged in as one account, so records go to the per-user store, and a test reads that store back
 * through historyRows or the User* helpers. settle runs the loop until idle, so a started chain or
 * exchange has finished before the expectations run. Replacing http and re-installing it in the
 * facilities gives the next run an empty request log and no routes.
 */
#include "account/Sync.h"
#include "account/SyncChains.h"
#include "account/Users.h"
#include "platform/DiskFault.h"
#include "store/CardDB.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/HistoryDB.h"
#include "store/UserCard.h"
#include "store/UserCollection.h"
#include "store/UserHistroy.h"
#include "store/UserMessage.h"
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;
using json = nlohmann::json;

namespace {

// Builds a text scan whose summary is later split on commas into the upload's primary and
// secondary fields.
ScanData scan(const std::string& code, const std::string& summary) {
    ScanData d;
    d.scanCode = code;
    d.scanType = "text";
    d.scanType_ch = "文本";
    d.summary = summary;
    d.codeType = "qrcode";
    return d;
}

// Builds one pulled history item as the service sends it, typed "ean"; secondaryField is left out
// unless given, so a test can try both shapes.
json historyItem(const std::string& uuid, int status, const std::string& content, const std::string& time,
                 const std::string& primary, std::optional<std::string> secondary = std::nullopt) {
    json item = {{"historyUUID", uuid},     {"historyStatus", status},  {"historyContent", content},
                 {"historyType_en", "ean"}, {"historyType_ch", "条码"}, {"historyTime", time},
                 {"primaryField", primary}};
    if (secondary)
        item["secondaryField"] = *secondary;
    return item;
}

// Every history row as (uuid, status, flag, content, summary, time, date, code type).
std::vector<std::string> historyRows() {
    // Fields are joined with "|" so a whole row can be compared as one string.
    std::vector<std::string> out;
    for (auto& r : UserDB::open()->query("SELECT * FROM History ORDER BY id"))
        out.push_back(r.text("historyUUID") + "|" + r.text("isdel") + "|" + r.text("isNeedSync") + "|" +
                      r.text("scanCode") + "|" + r.text("summary") + "|" + r.text("scanTime") + "|" +
                      r.text("scanDate") + "|" + r.text("codeType"));
    return out;
}

class SyncExchanges : public HomeTest {
protected:
    // Every test runs logged in, and each completion notification appends its chain's name to
    // notes, so notes.size() counts the chains that posted.
    void SetUp() override {
        home.env().facilities().http = http;
        // Only "ean" counts as a one-dimensional code kind, which is why pulled "ean" items are
        // stored with code type onedcode.
        Sync::setOneDCodeKinds([] { return std::vector<std::string>{"ean"}; });
        ASSERT_TRUE(Users::shared().loginUser("1001", "IMEI1", "13800000000"));
        home.env().notifications().addObserver("kSYNCUserHisotryComplete",
                                               [this](const json&) { notes.push_back("history"); });
        home.env().notifications().addObserver("kSYNCUserFavComplete",
                                               [this](const json&) { notes.push_back("favourites"); });
    }
    // Returns a null json when the path saw fewer than i+1 requests, so a missing request shows up
    // as a failed expectation and not as an out-of-range access.
    json bodyOf(const std::string& path, size_t i = 0) {
        auto sent = http->requestsTo(path);
        return i < sent.size() ? json::parse(sent[i].body) : json();
    }
    void settle() { home.env().loop().runUntilIdle(); }

    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::vector<std::string> notes;
};

} // namespace

TEST_F(SyncExchanges, NotLoggedInBothChainsEndAtOnceWithoutARequest) {
    // Registered does not count as logged in, so both chains must finish at once without a request
    // or a notification.
    Users::shared().setUserStatus(Users::Registered); // registered but not yet logged in
    bool done = false;
    SyncChains::shared().start([&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(SyncChains::shared().running());
    EXPECT_TRUE(http->requests().empty());
    EXPECT_TRUE(notes.empty());
}

TEST_F(SyncExchanges, TheUploadSendsEveryChangedRowAndATrueResultClearsTheirFlags) {
    HistoryDB::insertWithHistoryData(scan("a", "主,次"));
    HistoryDB::insertWithHistoryData(scan("b", "one,two,three"));
    // The third row is deleted locally, so it is still uploaded, with status -1.
    const int64_t gone = HistoryDB::insertWithHistoryData(scan("c", "plain"));
    HistoryDB::delWithHistoryData(HistoryDB::getHistoryByID(gone).at(0));
    // The upload is refused, so every flag must stay set; the pull is routed so that the chain can
    // go on.
    http->route(Sync::kHistorySyn, replyWith(R"({"result":false})"));
    http->route(Sync::kHistoryGet, replyWith("[]"));

    SyncChains::shared().start();
    settle();
    json body = bodyOf(Sync::kHistorySyn);
    EXPECT_EQ(body["accountNumber"], "13800000000");
    EXPECT_EQ(body["imei"], "IMEI1");
    ASSERT_EQ(body["historyBeans"].size(), 3u);
    json first = body["historyBeans"][0];
    EXPECT_EQ(first["historyContent"], "a");
    EXPECT_EQ(first["historyStatus"], 1);
    EXPECT_EQ(first["historyType_en"], "text");
    EXPECT_EQ(first["historyType_ch"], "文本");
    // "主,次" splits on its comma into a primary and a secondary field.
    EXPECT_EQ(first["primaryField"], "主");
    EXPECT_EQ(first["secondaryField"], "次");
    EXPECT_EQ(first["historyUUID"].get<std::string>().size(), 36u);
    // "one,two,three" gives primary "one" and no secondaryField at all; the third part is not
    // sent.
    EXPECT_FALSE(body["historyBeans"][1].contains("secondaryField"));
    EXPECT_EQ(body["historyBeans"][1]["primaryField"], "one");
    EXPECT_EQ(body["historyBeans"][2]["historyStatus"], -1);
    // A false result leaves every flag set; the pull of an empty list changes nothing.
    EXPECT_EQ(UserHistroy::historySyncBeans().size(), 3u);
    EXPECT_TRUE(notes.empty()) << "an empty pull posts nothing";
    // The pull followed the upload and listed every local row, deleted ones included.
    EXPECT_EQ(bodyOf(Sync::kHistoryGet)["historyList"].size(), 3u);

    // A fresh fake, so the counts below only see the second run's requests.
    http = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    http->route(Sync::kHistorySyn, replyWith(R"({"result":true})"));
    http->route(Sync::kHistoryGet, replyWith("[]"));
    SyncChains::shared().start();
    settle();
    // A true result clears the flag of every row that was sent.
    EXPECT_TRUE(UserHistroy::historySyncBeans().empty());
    // Favourites had nothing to upload: their pull ran all the same.
    EXPECT_TRUE(http->requestsTo(Sync::kFavourSyn).empty());
    EXPECT_EQ(http->requestsTo(Sync::kFavourGet).size(), 1u);
}

TEST_F(SyncExchanges, RowsBroughtFromTheSharedStoreGetAnIdentityBeforeTheyAreUploaded) {
    // Logged out, the insert goes to the shared store; logging in again moves the row into this
    // user's store.
    Users::shared().logout();
    HistoryDB::insertWithHistoryData(scan("old", "old"));
    ASSERT_TRUE(Users::shared().loginUser("1001", "IMEI1", "13800000000"));
    auto moved = HistoryDB::getDataArrayWithType("文本", std::nullopt, {0, 10});
    ASSERT_EQ(moved.size(), 1u);
    // Deleting the moved row makes it due for upload, so the upload must carry it with a
    // 36-character identity.
    HistoryDB::delWithHistoryData(moved[0]);
    http->route(Sync::kHistorySyn, replyWith(R"({"result":true})"));
    auto sync = std::make_shared<Sync>();
    sync->syncHistory();
    settle();
    json bean = bodyOf(Sync::kHistorySyn)["historyBeans"].at(0);
    EXPECT_EQ(bean["historyUUID"].get<std::string>().size(), 36u);
    EXPECT_TRUE(UserHistroy::historySyncBeans().empty());
}

TEST_F(SyncExchanges, ThePullMergesByIdentity) {
    const int64_t id = HistoryDB::insertWithHistoryData(scan("local", "本地"));
    const std::string known = *UserHistroy::getHistoryByID(id).at(0).historyUUID;
    // Marks the row as already synced, so the pull may overwrite it.
    UserHistroy::updateSyncSign(known);
    // This row is left due for upload, so the pull must not overwrite it.
    const std::string pending =
        *UserHistroy::getHistoryByID(HistoryDB::insertWithHistoryData(scan("mine", "x"))).at(0).historyUUID;
    // Five items: two known identities, one new one, a null and one without an identity; the last
    // two are dropped, so three rows remain.
    const json items = json::array({
        historyItem("NEW-1", 1, "6901234567892", "2024-01-02 03:04:05", "条码", ""),
        historyItem(known, -1, "changed elsewhere", "2024-02-02 10:00:00", "other"),
        historyItem(pending, -1, "mine", "2024-03-03 10:00:00", "x"),
        nullptr,
        json{{"historyContent", "no identity"}},
    });
    ASSERT_TRUE(Sync::mergeHistory(items.dump()));
    auto rows = historyRows();
    ASSERT_EQ(rows.size(), 3u);
    // The known row takes the service's status and time; its content and summary stay.
    EXPECT_EQ(rows[0], known + "|-1|0|local|本地|2024-02-02 10:00:00|2024-02-02|qrcode");
    // A row still due for upload keeps the local change for the next upload.
    EXPECT_EQ(rows[1].substr(0, pending.size() + 5), pending + "|1|1|");
    // A new item is inserted whole, not due for upload; an empty secondary field adds nothing.
    EXPECT_EQ(rows[2], "NEW-1|1|0|6901234567892|条码|2024-01-02 03:04:05|2024-01-02|onedcode");

    // The same pull again inserts nothing.
    ASSERT_TRUE(Sync::mergeHistory(items.dump()));
    EXPECT_EQ(historyRows(), rows);
    // A reply that is not a list merges nothing.
    EXPECT_FALSE(Sync::mergeHistory(R"({"result":false})"));
    // A body that is not JSON fails the same way.
    EXPECT_FALSE(Sync::mergeHistory("<html>"));
    EXPECT_EQ(historyRows(), rows);
}

TEST_F(SyncExchanges, AFailedExchangeLeavesTheStoreAsItWas) {
    HistoryDB::insertWithHistoryData(scan("a", "a"));
    CollectionDB::insertWithCollectionData(scan("f", "f"));
    const auto before = historyRows();
    const json items = json::array({historyItem("NEW-1", 1, "x", "2024-01-02 03:04:05", "x"),
                                    historyItem("NEW-2", 1, "y", "2024-01-02 03:04:06", "y")});

    // No answer at all, or an error status: the upload's flags and the pull change nothing.
    http->route(Sync::kHistorySyn, replyWith("", 0));
    // The second argument is the status: 0 for no answer, 500 or 502 for a server error; even a
    // body that would otherwise merge or a true result is ignored.
    http->route(Sync::kHistoryGet, replyWith(items.dump(), 500));
    http->route(Sync::kFavourSyn, replyWith(R"({"result":true})", 502));
    http->route(Sync::kFavourGet, replyWith("", 0));
    bool done = false;
    SyncChains::shared().start([&] { done = true; });
    settle();
    // The chain still reports completion, even though every exchange failed.
    EXPECT_TRUE(done);
    EXPECT_EQ(historyRows(), before);
    EXPECT_EQ(UserCollection::favourSyncBeans().size(), 1u);
    EXPECT_TRUE(notes.empty());

    // A merge that cannot be written (the disk is full halfway) keeps none of it.
    DiskFault::setFull(true);
    // With the disk full partway through, the merge reports failure and both new rows are absent,
    // so the merge is all or nothing.
    EXPECT_FALSE(Sync::mergeHistory(items.dump()));
    DiskFault::setFull(false);
    EXPECT_EQ(historyRows(), before);
    // The next run does it.
    EXPECT_TRUE(Sync::mergeHistory(items.dump()));
    EXPECT_EQ(historyRows().size(), before.size() + 2);
}

TEST_F(SyncExchanges, AChainThatBringsItemsTellsItsListScreenOnce) {
    http->route(Sync::kHistoryGet,
                replyWith(json::array({historyItem("H", 1, "h", "2024-01-01 00:00:00", "h")}).dump()));
    http->route(Sync::kFavourGet, replyWith(json::array({json{{"favourUUID", "F"},
                                                              {"favourStatus", 1},
                                                              {"favourContent", "f"},
                                                              {"favourTime", "2024-01-01 00:00:00"},
                                                              {"primaryField", "f"}}})
                                                .dump()));
    SyncChains::shared().start();
    // The second start is ignored, so there is one history pull and one notification per chain.
    SyncChains::shared().start(); // a second trigger while the pair runs starts nothing
    settle();
    // One note per chain, since each pull brought one item.
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(http->requestsTo(Sync::kHistoryGet).size(), 1u);
    EXPECT_TRUE(UserHistroy::isExists("H"));
    EXPECT_TRUE(UserCollection::isExists("F"));
    // The pulled favourite is the only one, so no duplicate was stored.
    EXPECT_EQ(CollectionDB::getCountWithType(std::nullopt, std::nullopt), 1);
}

TEST_F(SyncExchanges, TheCardTravelsWithItsLabelsSplitAndComesBackWithThemJoined) {
    // No card of its own: nothing is sent that would wipe the account's card.
    auto none = std::make_shared<Sync>();
    // Without a local card the upload is not sent at all; it ends with lastError set.
    none->syncNameCard();
    settle();
    EXPECT_EQ(none->lastError, "nothing to upload");
    EXPECT_TRUE(http->requestsTo(Sync::kCardUpdate).empty());

    CardMessage card;
    card.nameCard = "张三";
    card.phoneNumCard = "138";
    card.jobCard = "工程师";
    // The company field carries a school prefix, so it must travel as school and not as corp.
    card.companyCard = "学校:清华";
    // A weixin prefix with surrounding spaces must come out trimmed as weixin.
    card.qqCard = "  微信:zs01 ";
    card.emailCard = "z@x.cn";
    card.URLCard = "http://z.cn";
    card.addressCard = "北京";
    ASSERT_TRUE(CardDB::updataWithCardMessage(card));
    http->route(Sync::kCardUpdate, replyWith(R"({"result":true})"));
    auto sync = std::make_shared<Sync>();
    std::string got;
    sync->callBack = [&](const std::string& r) { got = r; };
    sync->syncNameCard();
    settle();
    // callBack gets the reply body as it came.
    EXPECT_EQ(got, R"({"result":true})");
    json body = bodyOf(Sync::kCardUpdate);
    EXPECT_EQ(body["name"], "张三");
    EXPECT_EQ(body["tel"], "138");
    EXPECT_EQ(body["pos"], "工程师");
    EXPECT_EQ(body["school"], "清华");
    EXPECT_FALSE(body.contains("corp"));
    EXPECT_EQ(body["weixin"], "zs01");
    EXPECT_EQ(body["website"], "http://z.cn");
    EXPECT_EQ(body["addrs"], "北京");
    EXPECT_EQ(body["accountNumber"], "13800000000");
    EXPECT_EQ(body["imei"], "IMEI1");
    EXPECT_TRUE(body.contains("namecardStatus"));

    // The pull: school replaces corp, weixin replaces QQ and MSN; one card row stays.
    ASSERT_TRUE(Sync::mergeNameCard(json{
        {"name", "李四"},
        {"corp", "公司A"},
        {"school", "北大"},
        {"QQ", "1"},
        {"MSN", "m"},
        {"weixin", "w"},
        {"email", nullptr},
        {"namecardStatus", 0}}.dump()));
    auto cards = UserCard::getDataArray();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].nameCard, "李四");
    EXPECT_EQ(cards[0].companyCard, "学校:北大");
    EXPECT_EQ(cards[0].qqCard, "微信:w");
    EXPECT_EQ(cards[0].emailCard.value_or(""), "");
    // A "null" body is not a card and merges nothing.
    EXPECT_FALSE(Sync::mergeNameCard("null"));
}

TEST_F(SyncExchanges, MessagesReportTheirStatusAndTakeTheServices) {
    // The null entry in messageBeans is skipped; the other message lands in one time group.
    ASSERT_TRUE(Sync::mergeMessages(json{
        {"messageBeans",
         {{{"type", "1"},
           {"title", "标题"},
           {"summary", "内容"},
           {"detailPageUrl", "http://m"},
           {"messageTime", "2013-05-01 08:30:00"},
           {"msgUUID", "M1"},
           {"messageStatus", 1}},
          nullptr}}}.dump()));
    auto groups = UserMessage::getDataArrayWithTime();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].at(0)._title, "标题");
    // Only the time part of messageTime is kept for display.
    EXPECT_EQ(groups[0].at(0)._time, "08:30:00");
    // messageStatus 1 is stored as read.
    EXPECT_EQ(groups[0].at(0)._isreaded, 1);
    http->route(Sync::kMessageGet,
                replyWith(json{{"messageBeans",
                                {{{"msgUUID", "M1"}, {"messageStatus", -1}, {"messageTime", "2013-05-01 08:30:00"}}}}}
                              .dump()));
    auto sync = std::make_shared<Sync>();
    sync->syncMessage();
    settle();
    // The request reports each local message's UUID and status; the reply's status -1 then deletes
    // it locally.
    EXPECT_EQ(bodyOf(Sync::kMessageGet)["messageList"], (json::array({{{"messageStatus", 1}, {"messageUUID", "M1"}}})));
    EXPECT_TRUE(UserMessage::getDataArrayWithTime().empty()) << "deleted on the service";
}

namespace {
// Runs one exchange to its end; whether it completed (callBack) rather than failed.
bool runExchange(const std::shared_ptr<Sync>& sync, void (Sync::*exchange)(), RunLoop& loop) {
    // Stays empty if neither callback fires, and value_or(false) then counts the run as failed.
    std::optional<bool> completed;
    sync->callBack = [&](const std::string&) { completed = true; };
    sync->errBack = [&] { completed = false; };
    (sync.get()->*exchange)();
    loop.runUntilIdle();
    return completed.value_or(false);
}

// Stores a minimal local card so that the card upload has something to send.
void addCard() {
    CardMessage card;
    card.nameCard = "张三";
    card.phoneNumCard = "138";
    ASSERT_TRUE(CardDB::updataWithCardMessage(card));
}
} // namespace

TEST_F(SyncExchanges, AReplyThatIsNotTheJsonTheExchangeExpectsFailsItAndChangesNothing) {
    HistoryDB::insertWithHistoryData(scan("a", "a"));
    CollectionDB::insertWithCollectionData(scan("f", "f"));
    addCard();
    // A truncated, non-JSON body used for several exchanges below.
    const std::string garbage = "\xff\xfe{\"result\":tr";
    struct Case {
        const char* path;
        void (Sync::*exchange)();
        std::string reply;
    } cases[] = {
        {Sync::kHistorySyn, &Sync::syncHistory, garbage},
        {Sync::kHistorySyn, &Sync::syncHistory, "[]"},
        {Sync::kFavourSyn, &Sync::syncFavour, R"({"errorreason":"no result"})"},
        {Sync::kHistoryGet, &Sync::pullHistory, garbage},
        {Sync::kHistoryGet, &Sync::pullHistory, R"({"result":false,"errorreason":"请重新登录"})"},
        {Sync::kFavourGet, &Sync::pullFavour, "<html>"},
        {Sync::kCardUpdate, &Sync::syncNameCard, garbage},
        {Sync::kCardGet, &Sync::pullNameCard, garbage},
        {Sync::kCardGet, &Sync::pullNameCard, "[1]"},
        {Sync::kMessageGet, &Sync::syncMessage, garbage},
        {Sync::kMessageGet, &Sync::syncMessage, R"({"result":true})"},
    };
    const auto rows = historyRows();
    for (const auto& c : cases) {
        http->route(c.path, replyWith(c.reply));
        auto sync = std::make_shared<Sync>();
        // Each exchange must end through errBack with lastError set.
        EXPECT_FALSE(runExchange(sync, c.exchange, home.env().loop())) << c.path << " " << c.reply;
        EXPECT_FALSE(sync->lastError.empty()) << c.path << " " << c.reply;
        // A new fake per case, so a route from an earlier case can't answer.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
    }
    // No reply changed rows, upload flags or the card.
    EXPECT_EQ(historyRows(), rows);
    EXPECT_EQ(UserHistroy::historySyncBeans().size(), 1u) << "the upload flags stay";
    EXPECT_EQ(UserCollection::favourSyncBeans().size(), 1u);
    EXPECT_EQ(UserCard::getDataArray().at(0).nameCard, "张三");
}

TEST_F(SyncExchanges, MalformedPulledItemsAreLeftOutAndCountedNeverStored) {
    // Nine entries: two good items and seven malformed ones (null, a number, wrong field types, an
    // empty object, no content, an out-of-range status, a non-string primary field).
    const json reply = json::array({
        historyItem("GOOD-1", 1, "one", "2024-01-01 00:00:00", "one"),
        nullptr,
        42,
        json{{"historyUUID", 5}, {"historyStatus", "x"}},
        json::object(),
        json{{"historyUUID", "NO-CONTENT"}, {"historyStatus", 1}},
        json{{"historyUUID", "BAD-STATUS"}, {"historyStatus", 7}, {"historyContent", "x"}},
        json{{"historyUUID", "BAD-TYPE"}, {"historyStatus", 1}, {"historyContent", "x"}, {"primaryField", 3}},
        historyItem("GOOD-2", -1, "two", "2024-01-02 00:00:00", "two"),
    });
    http->route(Sync::kHistoryGet, replyWith(reply.dump()));
    auto sync = std::make_shared<Sync>();
    // Malformed items do not fail the pull: it still completes, counts them in malformed and
    // stores only the two good ones.
    EXPECT_TRUE(runExchange(sync, &Sync::pullHistory, home.env().loop()));
    EXPECT_EQ(sync->received, 9u);
    EXPECT_EQ(sync->malformed, 7u);
    auto rows = historyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(0, 12), "GOOD-1|1|0|o");
    EXPECT_EQ(rows[1].substr(0, 13), "GOOD-2|-1|0|t");

    // A card the client cannot show whole is not stored: the one kept here stays.
    addCard();
    // An empty card, a numeric name and a list-valued QQ are each counted as malformed and leave
    // the stored card as it was.
    for (const json& card : {json::object(), json{{"name", 5}, {"tel", "1"}}, json{{"name", "x"}, {"QQ", {1}}}}) {
        http->route(Sync::kCardGet, replyWith(card.dump()));
        auto pull = std::make_shared<Sync>();
        EXPECT_TRUE(runExchange(pull, &Sync::pullNameCard, home.env().loop())) << card;
        EXPECT_EQ(pull->malformed, 1u) << card;
        EXPECT_EQ(UserCard::getDataArray().at(0).nameCard, "张三") << card;
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
    }
}

TEST_F(SyncExchanges, ALargeUploadGoesInBatchesEachClearedWhenTakenAndARefusalKeepsTheRest) {
    // About 2.5 batches of rows.
    const std::string big(20000, 'x');
    // Each row holds a 20000-byte code, so rows is how many fit in two and a half batches.
    const int rows = int(Sync::kUploadBatchBytes * 5 / 2 / big.size());
    for (int i = 0; i < rows; ++i)
        HistoryDB::insertWithHistoryData(scan(big + std::to_string(i), "s"));
    int answered = 0;
    http->route(Sync::kHistorySyn, [&](const HttpRequest& r) {
        // Each request body stays within the batch size, allowing 1024 bytes of envelope.
        EXPECT_LT(r.body.size(), Sync::kUploadBatchBytes + 1024);
        // The second batch is refused.
        return replyWith(++answered == 2 ? R"({"result":false,"errorreason":"busy"})" : R"({"result":true})");
    });
    auto sync = std::make_shared<Sync>();
    // The refusal still ends the upload through callBack, not errBack.
    EXPECT_TRUE(runExchange(sync, &Sync::syncHistory, home.env().loop()));
    const size_t first = bodyOf(Sync::kHistorySyn, 0)["historyBeans"].size();
    EXPECT_EQ(http->requestsTo(Sync::kHistorySyn).size(), 2u) << "the refusal ends the upload";
    // Only the first batch's rows were cleared; the refused batch and any after it remain due.
    EXPECT_EQ(UserHistroy::historySyncBeans().size(), size_t(rows) - first);

    // The next run sends the rest, in batches, and clears it all.
    answered = 10;
    EXPECT_TRUE(runExchange(std::make_shared<Sync>(), &Sync::syncHistory, home.env().loop()));
    // Two more requests: the remaining one and a half batches' worth go in two batches.
    EXPECT_EQ(http->requestsTo(Sync::kHistorySyn).size(), 4u);
    EXPECT_TRUE(UserHistroy::historySyncBeans().empty());
}

TEST_F(SyncExchanges, APullFollowsTheServicesPagesAndStopsAtAPageThatDoesNotMoveOn) {
    HistoryDB::insertWithHistoryData(scan("local", "l"));
    bool stuck = false;
    // Serves five items, two per page, from the offset the request names, and puts the next offset
    // in a header while items remain. The offsets run 0 → 2 → 4, so there are three requests; the
    // last page holds only P4 and carries no header.
    http->route(Sync::kHistoryGet, [&](const HttpRequest& r) {
        const json request = json::parse(r.body);
        EXPECT_EQ(request[Sync::kPageSizeKey], Sync::kPullPageSize);
        const int64_t after = request[Sync::kPageAfterKey];
        json page = json::array();
        for (int64_t i = after; i < std::min<int64_t>(after + 2, 5); ++i)
            page.push_back(historyItem("P" + std::to_string(i), 1, "c", "2024-01-01 00:00:00", "c"));
        HttpResponse reply = replyWith(page.dump());
        if (after + 2 < 5)
            reply.headers[Sync::kNextPageHeader] = std::to_string(stuck ? after : after + 2);
        return reply;
    });
    auto sync = std::make_shared<Sync>();
    EXPECT_TRUE(runExchange(sync, &Sync::pullHistory, home.env().loop()));
    auto sent = http->requestsTo(Sync::kHistoryGet);
    ASSERT_EQ(sent.size(), 3u);
    // Only the first page request lists the local rows; later ones send an empty list.
    EXPECT_EQ(json::parse(sent[0].body)["historyList"].size(), 1u) << "the first page carries the local list";
    EXPECT_TRUE(json::parse(sent[1].body)["historyList"].empty());
    EXPECT_EQ(sync->received, 5u);
    // One local row plus five pulled ones.
    EXPECT_EQ(historyRows().size(), 6u);

    stuck = true;
    auto again = std::make_shared<Sync>();
    // The first page points back at offset 0, so the pull fails after one request (4 in total)
    // instead of looping.
    EXPECT_FALSE(runExchange(again, &Sync::pullHistory, home.env().loop()));
    EXPECT_EQ(http->requestsTo(Sync::kHistoryGet).size(), 4u);
}

TEST_F(SyncExchanges, RecordsMovedInAtLoginAreDueForUpload) {
    // Logged out, both inserts go to the shared store; the login moves them in and marks them due
    // for upload.
    Users::shared().logout();
    HistoryDB::insertWithHistoryData(scan("scanned before login", "s"));
    CollectionDB::insertWithCollectionData(scan("kept before login", "k"));
    ASSERT_TRUE(Users::shared().loginUser("1001", "IMEI1", "13800000000"));
    auto history = UserHistroy::historySyncBeans();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["historyContent"], "scanned before login");
    // The moved history row has received a 36-character identity.
    EXPECT_EQ(history[0]["historyUUID"].get<std::string>().size(), 36u);
    auto favourites = UserCollection::favourSyncBeans();
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0]["favourContent"], "kept before login");
}
