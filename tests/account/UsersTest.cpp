/*
 * Checks how Users login, logout and restart choose the record store and persist account state.
 * Logging in moves the shared History and Collection rows into a per-user sqlite file under
 * documents/user/<id>, marked due for upload; HistoryDB and CollectionDB pick the shared or
 * per-user store from the status at each call. Preferences carry the login across home.restart(),
 * and logout clears the current values but keeps the last IMEI and account. Bad user ids are
 * refused both at login and when preferences are restored.
 */
#include "account/Users.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/HistoryDB.h"
#include "store/UserCollection.h"
#include "store/UserHistroy.h"
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
namespace fs = std::filesystem;

namespace {

ScanData record(const std::string& code) {
    ScanData d;
    d.scanCode = code;
    d.scanType = "text";
    d.scanType_ch = "文本";
    d.summary = code;
    d.codeType = "qrcode";
    return d;
}

int sharedRows(const std::string& table) {
    // Counts rows in the shared store, which logging in empties.
    return int(DB::open()->queryOne("SELECT COUNT(*) AS n FROM " + table)->integer("n"));
}

class Account : public test::HomeTest {};

} // namespace

TEST_F(Account, LoginMovesSharedRecordsIntoANewUserStore) {
    HistoryDB::insertWithHistoryData(record("h1"));
    HistoryDB::insertWithHistoryData(record("h2"));
    CollectionDB::insertWithCollectionData(record("f1"));
    const fs::path folder = home.env().paths().documents / "user" / "1001";
    ASSERT_FALSE(fs::exists(folder));

    Users& users = Users::shared();
    ASSERT_TRUE(users.loginUser("1001", "IMEI", "13800000000"));
    EXPECT_TRUE(fs::exists(folder / "morvane_user.sqlite"));
    EXPECT_EQ(sharedRows("History"), 0);
    EXPECT_EQ(sharedRows("Collection"), 0);

    auto history = UserDB::open()->query("SELECT * FROM History ORDER BY id");
    ASSERT_EQ(history.size(), 2u);
    for (auto& row : history) {
        // Moved rows are stored with isdel 1, which the sync tests treat as the live status.
        EXPECT_EQ(row.integer("isdel"), 1);
        EXPECT_EQ(row.integer("isNeedSync"), 1) << "the service has never seen it";
        EXPECT_NE(row.text("scanCode"), "f1"); // history never lands among favourites and back
    }
    auto favs = UserDB::open()->query("SELECT * FROM Collection");
    ASSERT_EQ(favs.size(), 1u);
    EXPECT_EQ(favs[0].text("scanCode"), "f1");
    EXPECT_EQ(UserHistroy::historySyncBeans().size(), 2u);
}

TEST_F(Account, StoreChoiceFollowsTheStatusAtEveryCall) {
    Users& users = Users::shared();
    HistoryDB::insertWithHistoryData(record("shared-before"));
    // Before any login, records go to the shared store.
    EXPECT_EQ(HistoryDB::historyClass(), DbManager::StoreClass::Shared);

    ASSERT_TRUE(users.loginUser("1", "I1", "A1"));
    EXPECT_EQ(HistoryDB::historyClass(), DbManager::StoreClass::PerUser);
    HistoryDB::insertWithHistoryData(record("user1"));
    // The shared row moved in at login, plus the new one.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 2);

    users.setUserStatus(Users::Registered);
    // Registered keeps the per-user store but does not count as logged in.
    EXPECT_EQ(CollectionDB::collectionClass(), DbManager::StoreClass::PerUser);
    EXPECT_FALSE(users.isLogin());

    users.logout();
    EXPECT_EQ(HistoryDB::historyClass(), DbManager::StoreClass::Shared);
    // The shared store was emptied at login, so nothing shows after logout.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 0);

    // A different user does not see the first user's records.
    ASSERT_TRUE(users.loginUser("2", "I2", "A2"));
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 0);
    users.logout();
    ASSERT_TRUE(users.loginUser("1", "I1", "A1"));
    // Logging the first user in again reopens its store with both rows.
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 2);
}

TEST_F(Account, RestartRestoresTheLoginAndLogoutKeepsTheLastValues) {
    {
        Users& users = Users::shared();
        ASSERT_TRUE(users.loginUser("55", "IM", "139"));
        // Both "cardtype" and "cardType" are given; the stored profile keeps "passport", the value
        // under "cardType"; sex is read back as gender.
        users.setUserInfo({{"nickname", "Nick"}, {"sex", 1}, {"cardtype", "id"}, {"cardType", "passport"}});
    }
    home.restart();
    {
        Users& users = Users::shared();
        EXPECT_TRUE(users.isLogin());
        EXPECT_EQ(users.userAccount(), "139");
        EXPECT_EQ(users.userIMEI, "IM");
        EXPECT_EQ(users.userNickName(), "Nick");
        EXPECT_EQ(users.getUserInfo()->cardType, "passport");
        EXPECT_EQ(users.getUserInfo()->gender, 1);
        users.logout();
        EXPECT_EQ(users.userNickName(), "");
        EXPECT_FALSE(users.getUserInfo());
    }
    Preferences& prefs = home.env().preferences();
    EXPECT_EQ(prefs.getString("UserID"), "");
    EXPECT_EQ(prefs.getString("AccountNumber"), "");
    // Logout leaves status 2 and the last IMEI and account, and clears UserID and AccountNumber.
    EXPECT_EQ(prefs.getInt("UserStates"), 2);
    EXPECT_EQ(prefs.getString("uLastIMEI"), "IM");
    EXPECT_EQ(prefs.getString("uLastAccount"), "139");
    home.restart();
    Users& again = Users::shared();
    EXPECT_FALSE(again.isLogin());
    EXPECT_EQ(again.userAccountStatus(), 2);
    EXPECT_EQ(again.lastUserIMEI, "IM");
    EXPECT_EQ(again.lastAccount, "139");
}

TEST_F(Account, UserIdsThatAreNotNumbersOrUuidsAreRefused) {
    Users& users = Users::shared();
    // Path pieces, empty, spaces, letters and a trailing newline are all refused, and none of them
    // sets UserID or creates a folder.
    for (std::string bad : {"../x", "..", "", "1/2", "/etc", "12 ", "abc", "1001\n"}) {
        EXPECT_FALSE(users.loginUser(bad, "I", "A")) << bad;
        EXPECT_FALSE(users.isLogin());
        EXPECT_EQ(home.env().preferences().getString("UserID"), "");
    }
    EXPECT_FALSE(fs::exists(home.env().paths().documents / "x"));
    // A UUID-form id is accepted.
    EXPECT_TRUE(users.loginUser("8f14e45f-ceea-467f-a0e6-2b9a1c0d3e4f", "I", "A"));

    // A tampered preferences file does not lead the restore outside the user folder.
    home.env().preferences().set("UserID", "../../outside");
    home.restart();
    EXPECT_FALSE(Users::shared().isLogin());
    EXPECT_EQ(HistoryDB::historyClass(), DbManager::StoreClass::Shared);
}

TEST_F(Account, NicknameIsEmptyWithoutAProfile) {
    Users& users = Users::shared();
    EXPECT_EQ(users.userNickName(), "");
    ASSERT_TRUE(users.loginUser("3", "I", "A"));
    EXPECT_EQ(users.userNickName(), "");
    // A profile without a nickname still gives an empty nickname.
    users.setUserInfo({{"email", "a@b.c"}});
    EXPECT_EQ(users.userNickName(), "");
    EXPECT_EQ(users.getUserInfo()->email, "a@b.c");
    users.setUserInfo({{"nickname", "N2"}});
    // A second setUserInfo updates the one Userinfo row instead of adding another.
    EXPECT_EQ(UserDB::open()->query("SELECT * FROM Userinfo").size(), 1u); // updated, not added
    EXPECT_EQ(users.userNickName(), "N2");
}

TEST_F(Account, LoginFromAServiceReply) {
    auto http = std::make_shared<test::FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    http->route("/loganal/head/55.png", HttpResponse{200, "PNGDATA", {}, ""});
    Users& users = Users::shared();
    // The numeric id becomes the string "55", the imei is stored in upper case, and headpic is
    // fetched under the "/loganal/" path.
    ASSERT_TRUE(users.loginFromReply({{"id", 55},
                                      {"imei", "ab-cd"},
                                      {"accountnumber", "137"},
                                      {"userinfo", {{"email", "e@x.y"}}},
                                      {"nickname", "Top"},
                                      {"headpic", "head/55.png"}}));
    // The head picture is downloaded on the pool, so the test waits for it.
    home.env().pool().waitIdle();
    EXPECT_EQ(users.userID, "55");
    EXPECT_EQ(users.userIMEI, "AB-CD");
    EXPECT_EQ(users.userAccount(), "137");
    EXPECT_EQ(users.userNickName(), "Top");
    ASSERT_TRUE(users.headPic());
    EXPECT_EQ(users.headPic()->filename(), "55.png");

    // A failed download keeps the picture there is.
    http->route("/loganal/head/broken.png", HttpResponse{500, "", {}, ""});
    // A 500 reply keeps the picture already stored.
    users.setHeadPic("head/broken.png");
    home.env().pool().waitIdle();
    EXPECT_TRUE(users.headPic());

    // A list reply and an id with path pieces are refused, and the logged-in user stays.
    EXPECT_FALSE(users.loginFromReply(nlohmann::json::array()));
    EXPECT_FALSE(users.loginFromReply({{"id", "../1"}}));
    EXPECT_EQ(users.userID, "55");
}

TEST_F(Account, ARegistrationWaitingForItsNumberStillWaitsAfterARestart) {
    // Logs in with an empty account number, then drops to Registered, as a registration that is
    // still waiting for its number.
    ASSERT_TRUE(Users::shared().loginUser("77", "DEVICE", ""));
    Users::shared().setUserStatus(Users::Registered);
    home.restart();
    EXPECT_EQ(Users::shared().userAccountStatus(), Users::Registered);
    // After restart the status is still Registered and the per-user store is still used, but
    // isLogin is false.
    EXPECT_FALSE(Users::shared().isLogin()) << "no sync before the number is known";
    EXPECT_EQ(DbManager::useClass(), DbManager::StoreClass::PerUser);
}
