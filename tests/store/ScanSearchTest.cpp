/*
 * Checks that the summary search returns exactly the rows a plain C++ substring test would, with
 * ASCII letters in either case, over summaries chosen to trip it. This holds for history and
 * favourites, before and after a login moves the rows, while the search index is updated and
 * deleted, and when it is missing. found() reads each key through the time view, the kind view and
 * the count and checks that they agree. expected() gives the answer to compare with.
 */
#include "store/ScanSearch.h"
#include "account/Users.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/HistoryDB.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace morvane;

namespace {

// Summaries that trip a substring search: LIKE's own wildcards and escape, quotes,
// Chinese, letters in both cases outside ASCII (LIKE folds ASCII only) and no summary.
const std::vector<std::optional<std::string>> kSummaries = {std::string("Example item 12"),
                                                            std::string("ITEM 120, the next"),
                                                            std::string("item 1"),
                                                            std::string("100% sure"),
                                                            std::string("a_b"),
                                                            std::string("axb"),
                                                            std::string("二维码商品"),
                                                            std::string("商品"),
                                                            std::string("He said \"hi\""),
                                                            std::string("path\\to\\file"),
                                                            std::string("Ünïcode"),
                                                            std::string("ünïcode"),
                                                            std::nullopt,
                                                            std::string("")};

// In the default C locale std::tolower leaves bytes outside ASCII as they are, so "Ünïcode" and
// "ünïcode" stay distinct, as LIKE keeps them.
std::string asciiLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// What the search means, worked out without SQL: the summaries holding the key, ASCII
// letters in either case.
std::multiset<std::string> expected(const std::string& key) {
    // A NULL summary never matches. The empty key is found at position 0 of every string, so it
    // matches all 13 non-null summaries, the empty one included.
    std::multiset<std::string> out;
    for (const auto& s : kSummaries)
        if (s && asciiLower(*s).find(asciiLower(key)) != std::string::npos)
            out.insert(*s);
    return out;
}

// All rows share the kind "文本", so the kind view covers the same rows as the time view.
ScanData record(const std::optional<std::string>& summary) {
    ScanData d;
    d.scanCode = summary.value_or("(none)");
    d.scanType = "text";
    d.scanType_ch = "文本";
    d.summary = summary;
    d.codeType = "qrcode";
    return d;
}

class Search : public test::HomeTest {
protected:
    void SetUp() override { home.env().facilities().ui = std::make_shared<test::FakeUi>(); }

    // Every summary goes into both stores, giving 14 rows in each.
    void fill() {
        for (const auto& s : kSummaries) {
            HistoryDB::insertWithHistoryData(record(s));
            CollectionDB::insertWithCollectionData(record(s));
        }
    }

    // The summaries each list shows for `key`, after checking that the count agrees.
    static std::multiset<std::string> found(bool history, const std::string& key) {
        std::multiset<std::string> byTime, byKind;
        // A range of 100 is larger than the 14 rows, so one page holds every match.
        auto groups = history ? HistoryDB::getDataArrayWithTime(key, {0, 100})
                              : CollectionDB::getDataArrayWithTime(key, {0, 100});
        for (const auto& g : groups)
            for (const auto& d : g)
                byTime.insert(d.summary.value_or("(null)"));
        auto rows = history ? HistoryDB::getDataArrayWithType("文本", key, {0, 100})
                            : CollectionDB::getDataArrayWithType("文本", key, {0, 100});
        for (const auto& d : rows)
            byKind.insert(d.summary.value_or("(null)"));
        const int count = history ? HistoryDB::getCountWithType(std::nullopt, key)
                                  : CollectionDB::getCountWithType(std::nullopt, key);
        // The time view and the kind view must show the same rows, and the count must equal their
        // number.
        EXPECT_EQ(byTime, byKind) << key;
        EXPECT_EQ(count, int(byTime.size())) << key;
        return byTime;
    }

    void expectEveryKeyFound() {
        // Keys of one and two characters take the plain LIKE; longer ones go through the index.
        const char* keys[] = {"",       "i",   "It",  "item",  "ITEM 12", "m 1",         "%",    "0% ",
                              "_",      "a_b", "\\",  "h\\to", "\"hi\"",  "商",          "商品", "二维码",
                              "码商品", "ÜNÏ", "ünï", "Ünï",   "xyz",     "' OR '1'='1", "%%%",  "__b"};
        // Each key is checked in both stores.
        for (const char* key : keys)
            for (bool history : {true, false})
                EXPECT_EQ(found(history, key), expected(key)) << (history ? "history: " : "favourites: ") << key;
    }
};

} // namespace

TEST_F(Search, KeysOfEveryLengthFindExactlyTheSubstringMatches) {
    fill();
    expectEveryKeyFound();
    // The same keys are checked again after the login, in the per-user store.
    ASSERT_TRUE(Users::shared().loginUser("5", "I", "A")); // the rows move to the per-user store
    expectEveryKeyFound();
}

TEST_F(Search, IndexFollowsEditsAndDeletes) {
    const int64_t id = HistoryDB::insertWithHistoryData(record(std::string("first words")));
    HistoryDB::insertWithHistoryData(record(std::string("other words")));
    ScanData d = HistoryDB::getHistoryByID(id)[0];
    d.summary = "second text";
    ASSERT_TRUE(HistoryDB::updateWithHistoryData(d));
    // After the edit the old words are gone from the search, and "words" is left only in the other
    // row.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("first")), 0);
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("second")), 1);
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("words")), 1);
    HistoryDB::delWithHistoryData(d);
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("second")), 0);
    HistoryDB::delALL();
    // Emptying the table also empties the search, and an insert after it is found again.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("words")), 0);
    HistoryDB::insertWithHistoryData(record(std::string("fresh words")));
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("words")), 1);
}

TEST_F(Search, StoreWithoutTheIndexSearchesAndGainsItWhenOpened) {
    fill();
    // A store made from an older template: no index and no triggers.
    auto db = DB::open();
    // Drops the index table and its three triggers, named after the table with a "Search" suffix.
    for (const char* t : {"History", "Collection"}) {
        const std::string fts = std::string(t) + "Search";
        for (const char* trigger : {"_insert", "_delete", "_update"})
            ASSERT_TRUE(db->exec("DROP TRIGGER " + fts + trigger));
        ASSERT_TRUE(db->exec("DROP TABLE " + fts));
    }
    HistoryDB::insertWithHistoryData(record(std::string("added while unindexed")));
    // Without the index a longer key is still found.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("unindexed")), 1);
    EXPECT_EQ(found(true, "item 1"), expected("item 1"));

    // The test's own handle is dropped before DB::close, then DB::open runs the opening steps
    // again; the index is expected to be made during these steps.
    db.reset();
    DB::close();
    db = DB::open();
    EXPECT_TRUE(db->tableExists("HistorySearch"));
    EXPECT_TRUE(db->tableExists("CollectionSearch"));
    // A row written while there was no index is found after the index is made again.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::string("unindexed")), 1);
    EXPECT_EQ(found(true, "item 1"), expected("item 1"));
    EXPECT_EQ(found(false, "二维码"), expected("二维码"));
}
