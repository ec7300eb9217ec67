/*
 * Checks how the shared and per-user databases are created from a template, and how the database
 * wrapper stores and reads values. Each test builds its own TestHome, so the documents folder
 * starts without the database. DB::open copies the template there on its first call and returns
 * the same connection afterwards. A home without resources gives no path and a null database. A
 * per-user database opens only when a UserID is stored and that user's folder exists.
 */
#include "store/DB.h"
#include "store/FileManager.h"
#include "support/TestHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace morvane;

TEST(DatabaseFiles, SharedDatabaseIsCopiedFromTheTemplateOnFirstOpen) {
    test::TestHome home;
    const fs::path target = home.env().paths().documents / "MorvaneQr.sqlite";
    EXPECT_FALSE(fs::exists(target));
    auto db = DB::open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(DB::open(), db); // one connection for the client's life
    for (const char* table : {"RegularContentDB", "ChildRegexTableDB", "InsteadRegularTableDB", "baseSrc", "History",
                              "Collection", "Card", "Message"})
        EXPECT_TRUE(db->tableExists(table)) << table;
    // The region data comes from a separate resource database, opened with openForRes rather than
    // copied.
    auto res = DB::openForRes();
    ASSERT_TRUE(res);
    EXPECT_GT(res->query("select * from ecm_region where parent_id = 2").size(), 3u);
}

TEST(DatabaseFiles, MissingTemplateMeansNoDatabaseAndEmptyReads) {
    test::TestHome home(test::makeTempDir("no-resources"));
    EXPECT_FALSE(DB::DBPathForDocument().has_value());
    EXPECT_EQ(DB::open(), nullptr);
}

TEST(DatabaseFiles, TextSurvivesARoundTripWhateverItHolds) {
    test::TestHome home;
    auto db = DB::open();
    ASSERT_TRUE(db);
    const std::vector<std::string> values = {"it's",
                                             "say \"hi\"",
                                             "back\\slash",
                                             "emoji 😀",
                                             "中文名片",
                                             "'); DROP TABLE History; --",
                                             std::string("nul\0byte", 8)};
    for (const auto& v : values) {
        ASSERT_TRUE(db->exec("INSERT INTO History (scanCode, summary) VALUES (?, ?)", {v, v}));
        // lastInsertRowId fetches back exactly the row just inserted.
        auto row = db->queryOne("SELECT scanCode, summary FROM History WHERE id = ?", {db->lastInsertRowId()});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text("scanCode"), v);
    }
    EXPECT_TRUE(db->tableExists("History"));
}

TEST(DatabaseFiles, NullReadsAsEmpty) {
    test::TestHome home;
    auto db = DB::open();
    // NULL, "(null)" and "null" all read as empty through textOrEmpty, and the unset imageNum
    // reads as 0.
    db->exec("INSERT INTO Card (name, job, company) VALUES (NULL, '(null)', 'null')");
    auto row = db->queryOne("SELECT * FROM Card");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textOrEmpty("name"), "");
    EXPECT_EQ(row->textOrEmpty("job"), "");
    EXPECT_EQ(row->textOrEmpty("company"), "");
    EXPECT_EQ(row->integer("imageNum"), 0);
}

TEST(DatabaseFiles, UserDatabaseNeedsItsFolderAndAStoredUserId) {
    test::TestHome home;
    EXPECT_EQ(UserDB::open(), nullptr); // nobody logged in
    home.env().preferences().set("UserID", "1001");
    // A stored UserID alone is not enough, because the folder documents/user/1001 must exist
    // before the template is copied.
    EXPECT_EQ(UserDB::open(), nullptr); // folder missing: no copy
    ASSERT_TRUE(FileManager::isFolderExist((home.env().paths().documents / "user").string()));
    // The user folder already exists in a fresh home, so creating the id folder is all that is
    // left to do.
    ASSERT_TRUE(FileManager::createFolder((home.env().paths().documents / "user" / "1001").string()));
    auto db = UserDB::open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->tableExists("Userinfo"));
    // The open connection is closed before the UserID changes. A UserID with path parts then opens
    // nothing.
    UserDB::close();
    home.env().preferences().set("UserID", "../escape");
    EXPECT_EQ(UserDB::open(), nullptr);
}

TEST(DatabaseFiles, TransactionRollsBackWhenTheBodyFails) {
    test::TestHome home;
    auto db = DB::open();
    // The body returns false, so the insert is rolled back and transaction returns false.
    EXPECT_FALSE(db->transaction([&] {
        db->exec("INSERT INTO History (scanCode) VALUES ('a')");
        return false;
    }));
    EXPECT_TRUE(db->query("SELECT * FROM History").empty());
    // Here the body returns exec's result, so a successful insert commits.
    EXPECT_TRUE(db->transaction([&] { return db->exec("INSERT INTO History (scanCode) VALUES ('a')"); }));
    EXPECT_EQ(db->query("SELECT * FROM History").size(), 1u);
}
