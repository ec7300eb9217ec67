// Damaged database files and failed writes: a damaged store is moved aside and made
// again, a write that fails reaches its caller and the user, and a login that cannot be
// stored leaves the previous state whole.
#include "account/Users.h"
#include "platform/DiskFault.h"
#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/HistoryDB.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"
#include "update/ResourceCache.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using namespace morvane;
using namespace morvane::test;

namespace {

ScanData record(const std::string& code) {
    ScanData d;
    d.scanType = "text";
    d.scanType_ch = "文本";
    d.scanCode = code;
    d.summary = code;
    d.codeType = "qrcode";
    return d;
}

std::string randomBytes(size_t n) {
    std::mt19937 gen(15);
    std::string s(n, '\0');
    for (auto& c : s)
        c = char(gen());
    return s;
}

// The two ways a file gets damaged: overwritten with random bytes, or cut short.
enum class Damage { RandomBytes, Truncated };

void damage(const fs::path& file, Damage how) {
    auto bytes = readFile(file);
    ASSERT_TRUE(bytes && bytes->size() > 8192);
    const std::string damaged = how == Damage::RandomBytes ? randomBytes(bytes->size()) : bytes->substr(0, 4096);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
}

// The files moved aside next to `file`, with their contents.
std::vector<std::string> asideContents(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(file.filename().string() + ".corrupt-", 0) == 0)
            out.push_back(*readFile(e.path()));
    return out;
}

class StoreFaults : public HomeTest {
protected:
    void SetUp() override {
        Logger::setSink([this](const std::string& line) { log.push_back(line); });
        ui = std::make_shared<FakeUi>();
        home.env().facilities().ui = ui;
    }
    void TearDown() override {
        DiskFault::setFull(false);
        Logger::setSink(nullptr);
    }
    int warnings(const std::string& part) const {
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::vector<std::string> log;
    std::shared_ptr<FakeUi> ui;
};

} // namespace

TEST_F(StoreFaults, DamagedSharedDatabaseIsMovedAsideAndMadeAgainForTheInstall) {
    for (Damage how : {Damage::RandomBytes, Damage::Truncated}) {
        home.restart();
        log.clear();
        const fs::path file = home.env().paths().documents / DB::kFileName;
        ASSERT_TRUE(DB::open());
        ASSERT_GT(HistoryDB::insertWithHistoryData(record("kept in the damaged file")), 0);
        home.env().preferences().set(ResourceCache::kAppVersionKey, "2.16.2");
        home.env().preferences().set(ResourceCache::kMainExt, "");
        fs::create_directories(ResourceCache::resourceRoot(""));
        home.restart();
        damage(file, how);
        const std::string damagedBytes = *readFile(file);

        // The launch decision finds the damage, and the install is due again.
        EXPECT_TRUE(ResourceCache::isInstallNeeded());
        auto db = DB::open();
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->damage().empty());
        EXPECT_GT(HistoryDB::insertWithHistoryData(record("new")), 0);
        EXPECT_EQ(warnings("is damaged"), 1) << int(how);
        // Nothing is deleted: the damaged bytes are kept for the user.
        auto aside = asideContents(file);
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(std::find(aside.begin(), aside.end(), damagedBytes), aside.end());
    }
}

TEST_F(StoreFaults, DamagedUserDatabaseStartsEmptyAndKeepsTheOldFile) {
    ASSERT_TRUE(Users::shared().loginUser("42", "IMEI", "13800000000"));
    ASSERT_GT(HistoryDB::insertWithHistoryData(record("the user's")), 0);
    const fs::path file = home.env().paths().documents / "user" / "42" / UserDB::kFileName;
    home.restart();
    damage(file, Damage::RandomBytes);

    ASSERT_TRUE(Users::shared().isLogin());
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 0);
    EXPECT_GT(HistoryDB::insertWithHistoryData(record("after")), 0);
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 1);
    EXPECT_EQ(asideContents(file).size(), 1u);
    EXPECT_EQ(warnings("is damaged"), 1);
}

TEST_F(StoreFaults, SoundFilesAreLeftAlone) {
    ASSERT_TRUE(DB::open());
    home.restart();
    ASSERT_TRUE(DB::open());
    EXPECT_TRUE(asideContents(home.env().paths().documents / DB::kFileName).empty());
    EXPECT_EQ(warnings("damaged"), 0);
}

TEST_F(StoreFaults, AFavouriteIsSuccessOnlyOnceStored) {
    ASSERT_TRUE(DB::open());
    // A full disk, simulated at the write, and a real one: SQLite refusing to grow the
    // file beyond its present pages, with a row too large for the free space left.
    struct Case {
        const char* name;
        std::function<void()> fill;
        std::string code;
    } cases[] = {
        {"simulated", [] { DiskFault::setFull(true); }, "simulated"},
        {"max_page_count",
         [] {
             auto db = DB::open();
             auto pages = db->queryOne("PRAGMA page_count");
             db->exec("PRAGMA max_page_count = " + std::to_string(pages->integer("page_count")));
         },
         std::string(256 * 1024, 'x')},
    };
    for (const auto& c : cases) {
        c.fill();
        ui->events.clear();
        EXPECT_FALSE(CollectionDB::insertWithCollectionData(record(c.code))) << c.name;
        const auto alerts = ui->of("alert");
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0].message.rfind("收藏失败: ", 0), 0u) << alerts[0].message;
        EXPECT_NE(alerts[0].message.find("full"), std::string::npos) << alerts[0].message;
        EXPECT_NE(CollectionDB::lastWriteError(), "");
        DiskFault::setFull(false);
        EXPECT_EQ(CollectionDB::getCountWithType(std::nullopt, std::nullopt), 0) << c.name;
    }
    // And the failed history write of a scan says why.
    DiskFault::setFull(true);
    EXPECT_EQ(HistoryDB::insertWithHistoryData(record("scan")), 0);
    EXPECT_NE(HistoryDB::lastWriteError().find("full"), std::string::npos);
}

TEST_F(StoreFaults, ALoginThatCannotBeStoredLeavesThePreviousStateWhole) {
    ASSERT_GT(HistoryDB::insertWithHistoryData(record("shared scan")), 0);
    const auto prefsBefore = home.env().preferences().snapshot();

    DiskFault::setFull(true);
    Users& users = Users::shared();
    EXPECT_FALSE(users.loginFromReply({{"id", "7"}, {"imei", "abc"}, {"accountNumber", "13900000000"}}));
    EXPECT_FALSE(users.loginError().empty());
    EXPECT_FALSE(users.isLogin());
    EXPECT_EQ(home.env().preferences().snapshot(), prefsBefore);
    DiskFault::setFull(false);

    // Once space is back: still logged out, the shared history where it was; a restart
    // reads the same from disk.
    home.restart();
    EXPECT_FALSE(Users::shared().isLogin());
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 1);
    // And the login then goes through, moving the history.
    ASSERT_TRUE(Users::shared().loginFromReply({{"id", "7"}, {"imei", "abc"}, {"accountNumber", "13900000000"}}));
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 1);

    // A logout that cannot be stored keeps the user logged in.
    DiskFault::setFull(true);
    EXPECT_FALSE(Users::shared().logout());
    EXPECT_TRUE(Users::shared().isLogin());
}
