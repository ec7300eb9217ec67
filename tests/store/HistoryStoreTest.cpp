/*
 * Tests the scan-history and favourites stores in both modes: the shared store, and the per-user
 * store in use after a login through Users. Rows are built by record(), written through the
 * HistoryDB and CollectionDB statics, and read back by ID, by count, as a page of one kind, or as
 * a page grouped by date. stamp rewrites a row's time in SQL so that ordering and grouping do not
 * depend on the clock. The FakeUi set in SetUp captures the alerts a favourite insert raises. The
 * per-user tests check UUIDs, the sync and delete flags, and the JSON beans built for the sync
 * service.
 */
#include "account/Users.h"
#include "platform/Regex.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/HistoryDB.h"
#include "store/HistoryDBManager.h"
#include "store/UserCollection.h"
#include "store/UserHistroy.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <map>

using namespace morvane;

namespace {

// When no summary is given the code itself becomes the summary, so record("c0") can be found by
// searching "c0"; a nullopt argument can therefore never reach the store through this helper.
ScanData record(const std::string& code, const std::optional<std::string>& summary = std::nullopt,
                const std::string& kind = "网址") {
    ScanData d;
    d.scanCode = code;
    d.scanType = "http";
    d.scanType_ch = kind;
    d.summary = summary ? summary : std::optional<std::string>(code);
    d.codeType = "qrcode";
    return d;
}

// Rows are reduced to their scanCode, with "-" when it is missing, so a failing EXPECT_EQ prints
// lists that are easy to read.
std::vector<std::string> codes(const std::vector<ScanData>& list) {
    std::vector<std::string> out;
    for (const auto& d : list)
        out.push_back(d.scanCode.value_or("-"));
    return out;
}

// Keeps the group boundaries, so a date split across two groups is still visible in the result.
std::vector<std::vector<std::string>> codes(const std::vector<std::vector<ScanData>>& groups) {
    std::vector<std::vector<std::string>> out;
    for (const auto& g : groups)
        out.push_back(codes(g));
    return out;
}

class Stores : public test::HomeTest {
protected:
    void SetUp() override {
        ui = std::make_shared<test::FakeUi>();
        home.env().facilities().ui = ui;
    }
    // Sets a row's recording time in the store in use.
    void stamp(const std::string& table, int64_t id, const std::string& time) {
        // The row has to be changed in the database the statics wrote to, which after a login is
        // the per-user one.
        auto db = DbManager::useClass() == DbManager::StoreClass::PerUser ? UserDB::open() : DB::open();
        // scanDate is taken as the first 10 characters of the time, e.g. "2024-05-01 08:00:00"
        // gives "2024-05-01", so the two columns always agree.
        db->exec("UPDATE " + table + " SET scanTime = ?, scanDate = substr(?, 1, 10) WHERE id = ?", {time, time, id});
    }
    std::shared_ptr<test::FakeUi> ui;
};

} // namespace

TEST_F(Stores, SharedHistoryInsertUpdateAndDelete) {
    // The quotes in the code and the "$title$" summary must come back unchanged.
    int64_t a = HistoryDB::insertWithHistoryData(record("it's \"quoted\"", std::string("$title$")));
    int64_t b = HistoryDB::insertWithHistoryData(record("b", std::string("b"), "文本"));
    ASSERT_GT(a, 0);
    // Inserts return consecutive row ids.
    ASSERT_EQ(b, a + 1);
    auto got = HistoryDB::getHistoryByID(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].scanCode, "it's \"quoted\"");
    // The insert fills in the time and the date itself, with the same 19- and 10-character lengths
    // as the form stamp writes.
    EXPECT_EQ(got[0].scanTime->size(), 19u);
    EXPECT_EQ(got[0].scanDate->size(), 10u);

    got[0].summary = "Page title";
    got[0].scanType_ch = "文本";
    ASSERT_TRUE(HistoryDB::updateWithHistoryData(got[0]));
    EXPECT_EQ(HistoryDB::getHistoryByID(a)[0].summary, "Page title");
    // After the edit both rows have the kind "文本", hence 2.
    EXPECT_EQ(HistoryDB::getCountWithType(std::string("文本"), std::nullopt), 2);

    HistoryDB::delWithHistoryData(got[0]);
    EXPECT_TRUE(HistoryDB::getHistoryByID(a).empty());
    // Only "b" was left, and it is of this kind, so nothing remains.
    HistoryDB::delWithType("文本");
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 0);
}

TEST_F(Stores, TimeViewGroupsOnePageByDate) {
    const char* times[] = {"2024-05-01 08:00:00", "2024-05-02 09:00:00", "2024-05-01 10:00:00", "2024-05-03 07:00:00",
                           "2024-05-02 11:00:00"};
    for (int i = 0; i < 5; ++i) {
        int64_t id = HistoryDB::insertWithHistoryData(record("c" + std::to_string(i)));
        stamp("History", id, times[i]);
    }
    using G = std::vector<std::vector<std::string>>;
    // Newest date first, and newest first within a date: 05-03 holds c3; 05-02 holds c4 (11:00)
    // then c1 (09:00); 05-01 holds c2 (10:00) then c0 (08:00).
    EXPECT_EQ(codes(HistoryDB::getDataArrayWithTime(std::nullopt, {0, 10})), (G{{"c3"}, {"c4", "c1"}, {"c2", "c0"}}));
    // Only the rows of the page are grouped: 05-02 is split across pages.
    EXPECT_EQ(codes(HistoryDB::getDataArrayWithTime(std::nullopt, {0, 2})), (G{{"c3"}, {"c4"}}));
    // The range is {offset, count}; the flat order is c3, c4, c1, c2, c0, so rows 2 and 3 are c1
    // and c2, each alone in its date.
    EXPECT_EQ(codes(HistoryDB::getDataArrayWithTime(std::nullopt, {2, 2})), (G{{"c1"}, {"c2"}}));
}

TEST_F(Stores, SearchIsAPlainSubstringOfTheSummary) {
    for (auto s : {"100% sure", "100 percent", "a_b", "axb", "ABC"})
        HistoryDB::insertWithHistoryData(record(s, std::string(s)));
    HistoryDB::insertWithHistoryData(record("no summary", std::nullopt));
    auto db = DB::open();
    // record() would have put the code into the summary, so the NULL is written directly.
    db->exec("UPDATE History SET summary = NULL WHERE scanCode = 'no summary'");
    // "%" and "_" match only themselves, not as wildcards; "abc" finds "ABC"; the quote string
    // finds nothing; no key counts all 6 rows; the empty key counts 5, because the NULL summary
    // never matches.
    struct Case {
        std::optional<std::string> key;
        int count;
    } cases[] = {{std::string("%"), 1},           {std::string("_"), 1}, {std::string("abc"), 1},
                 {std::string("' OR '1'='1"), 0}, {std::nullopt, 6},     {std::string(""), 5}};
    for (const auto& c : cases) {
        // The count and the date-grouped list must agree for every key.
        EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, c.key), c.count) << c.key.value_or("(none)");
        size_t listed = 0;
        for (auto& g : HistoryDB::getDataArrayWithTime(c.key, {0, 10}))
            listed += g.size();
        EXPECT_EQ(int(listed), c.count) << c.key.value_or("(none)");
    }
    // Within the "网址" kind, "a_" matches "a_b" but not "axb".
    EXPECT_EQ(codes(HistoryDB::getDataArrayWithType("网址", std::string("a_"), {0, 10})),
              std::vector<std::string>{"a_b"});
}

TEST_F(Stores, FavouriteDuplicatesRefusedInBothStores) {
    struct Step {
        std::string code;
        bool added;
        std::string notice;
    };
    // Events are cleared before each insert so that lastAlert belongs to this insert; every
    // insert, whether refused or not, must raise one alert with a single button.
    auto run = [&](const std::vector<Step>& steps) {
        for (const auto& s : steps) {
            ui->events.clear();
            EXPECT_EQ(CollectionDB::insertWithCollectionData(record(s.code)), s.added) << s.code;
            auto alert = ui->lastAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title, "提示");
            EXPECT_EQ(alert->message, s.notice);
            EXPECT_EQ(alert->buttons, std::vector<std::string>{"确定"});
        }
    };
    // "X" is accepted after "x", so the duplicate check tells upper and lower case apart.
    run({{"x", true, "收藏成功"}, {"x", false, "不能重复收藏信息"}, {"X", true, "收藏成功"}});

    ASSERT_TRUE(Users::shared().loginUser("7", "I", "A"));
    run({{"y", true, "收藏成功"}});
    // "y" is found through the time view and deleted there.
    auto favs = CollectionDB::getDataArrayWithTime(std::nullopt, {0, 10});
    ASSERT_FALSE(favs.empty());
    for (auto& g : favs)
        for (auto& f : g)
            if (f.scanCode == "y")
                CollectionDB::delWithCollectionData(f);
    EXPECT_EQ(CollectionDB::getCountWithType(std::nullopt, std::nullopt), 2); // x and X moved, y deleted
    // A deleted favourite can be stored again, once, as a new favourite; the moved ones
    // still refuse their content.
    run({{"y", true, "收藏成功"}, {"y", false, "不能重复收藏信息"}, {"x", false, "不能重复收藏信息"}});
    // x, X and the re-added y.
    EXPECT_EQ(CollectionDB::getCountWithType(std::nullopt, std::nullopt), 3);
    // Both go to the service: the deletion of the old one and the new one, each by its own UUID.
    std::map<int, std::string> yBeans;
    // Beans are keyed by favourStatus; the deleted y is expected under -1 and the new one under 1.
    for (const auto& bean : UserCollection::favourSyncBeans())
        if (bean["favourContent"] == "y")
            yBeans[bean["favourStatus"].get<int>()] = bean["favourUUID"].get<std::string>();
    ASSERT_EQ(yBeans.size(), 2u);
    // Two different UUIDs show the re-added favourite is a new record, not the old one revived.
    EXPECT_NE(yBeans[-1], yBeans[1]);
}

TEST_F(Stores, PerUserRecordsCarryIdentityAndSoftDelete) {
    ASSERT_TRUE(Users::shared().loginUser("8", "I", "A"));
    int64_t a = HistoryDB::insertWithHistoryData(record("a"));
    int64_t b = HistoryDB::insertWithHistoryData(record("b", std::string("b"), "文本"));
    HistoryDB::insertWithHistoryData(record("c", std::string("c"), "文本"));
    auto rows = UserHistroy::getHistoryByID(a);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0].historyUUID);
    EXPECT_EQ(rows[0].historyUUID->size(), 36u);
    // An upper-case version-4 UUID form.
    EXPECT_TRUE(Regex::fullMatch("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}",
                                 *rows[0].historyUUID, false));
    // A new row is due for sync, and isdel 1 marks it as present; -1 marks it as deleted, as shown
    // below.
    EXPECT_EQ(rows[0].isNeedSync, 1);
    EXPECT_EQ(rows[0].isdel, 1);

    // A synced row, then deleted by kind: it is marked, not removed, and due again.
    UserHistroy::updateSyncSign(*UserHistroy::getHistoryByID(b)[0].historyUUID);
    EXPECT_EQ(UserHistroy::getHistoryByID(b)[0].isNeedSync, 0);
    HistoryDB::delWithType("文本");
    auto deleted = UserHistroy::getHistoryByID(b);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].isdel, -1);
    EXPECT_EQ(deleted[0].isNeedSync, 1);
    // Counts and kind pages skip soft-deleted rows, while the pull list below still includes them:
    // 3 rows.
    EXPECT_EQ(HistoryDB::getCountWithType(std::string("文本"), std::nullopt), 0);
    EXPECT_EQ(codes(HistoryDB::getDataArrayWithType("网址", std::nullopt, {0, 10})), std::vector<std::string>{"a"});
    EXPECT_EQ(UserHistroy::historyPullList().size(), 3u);
    // isExists finds a soft-deleted row by its UUID.
    EXPECT_TRUE(UserHistroy::isExists(*deleted[0].historyUUID));
    EXPECT_FALSE(UserHistroy::isExists("nope"));
}

// The summary is split at commas: the part before the first comma becomes primaryField, and
// secondaryField appears only when there are exactly two parts; a NULL summary gives an empty
// primary.
TEST_F(Stores, SyncBeansSplitTheSummary) {
    ASSERT_TRUE(Users::shared().loginUser("9", "I", "A"));
    struct Case {
        std::optional<std::string> summary;
        std::string primary;
        std::optional<std::string> secondary;
    } cases[] = {{std::string("one,two,three"), "one", std::nullopt},
                 {std::string("title,code"), "title", std::string("code")},
                 {std::string("whole"), "whole", std::nullopt},
                 {std::nullopt, "", std::nullopt}};
    for (const auto& c : cases) {
        ScanData d = record("k");
        d.summary = c.summary;
        CollectionDB::delALL();
        UserDB::open()->exec("DELETE FROM Collection");
        CollectionDB::insertWithCollectionData(d);
        auto beans = UserCollection::favourSyncBeans();
        ASSERT_EQ(beans.size(), 1u);
        EXPECT_EQ(beans[0]["primaryField"], c.primary);
        EXPECT_EQ(beans[0].contains("secondaryField"), c.secondary.has_value());
        if (c.secondary) {
            EXPECT_EQ(beans[0]["secondaryField"], *c.secondary);
        }
        EXPECT_EQ(beans[0]["favourContent"], "k");
        EXPECT_EQ(beans[0]["favourStatus"], 1);
        EXPECT_EQ(beans[0]["favourType_ch"], "网址");
        EXPECT_EQ(beans[0]["favourType_en"], "http");
        EXPECT_EQ(beans[0]["favourUUID"].get<std::string>().size(), 36u);
    }
}

TEST_F(Stores, StoreFromServiceIsInStepAndUpdatedByUuid) {
    ASSERT_TRUE(Users::shared().loginUser("10", "I", "A"));
    UserHistroy r;
    // Only the ScanData part is assigned; the sync fields are set by hand below.
    static_cast<ScanData&>(r) = record("pulled");
    r.scanTime = "2020-01-01 00:00:00";
    r.scanDate = "2020-01-01";
    r.historyUUID = "U-1";
    r.isdel = 1;
    ASSERT_TRUE(UserHistroy::insertWithUserHistroy(r));
    // A row inserted from the service is not due for sync, so no bean goes back.
    EXPECT_TRUE(UserHistroy::historySyncBeans().empty());
    r.isdel = -1;
    r.scanTime = "2020-02-02 00:00:00";
    // The update finds the row by historyUUID and turns it into a deletion.
    ASSERT_TRUE(UserHistroy::updateWithUserHistroy(r));
    auto pull = UserHistroy::historyPullList();
    ASSERT_EQ(pull.size(), 1u);
    // A pull entry carries only the status and the UUID.
    EXPECT_EQ(pull[0], (nlohmann::json{{"historyStatus", -1}, {"historyUUID", "U-1"}}));
}
