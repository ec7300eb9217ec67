/*
 * Tests the install that copies packaged seed data into the main cache. The checks cover the
 * preferences it resets and saves, the single welcome message it writes, the shop rule and files
 * it adds, and the launch-time decision whether an install is needed. They also cover how the
 * install ends after a full disk, missing seed files and names that lead outside the page root.
 * Recorder captures the ResourceCopyDelegate calls. makePackage builds a throwaway package folder,
 * so the last two tests can run a TestHome against seed data of a known shape. The first three
 * tests use the UpdateTest fixture and the build's own resources.
 */
#include "update/UpdateFixture.h"

#include "platform/DiskFault.h"
#include "platform/FileUtil.h"
#include "platform/PropertyList.h"
#include "store/DB.h"
#include "update/BaseSrcManager.h"
#include "update/ResourceCache.h"
#include "update/ResourceCopy.h"
#include "update/ShopResources.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace morvane;
using namespace morvane::test;

namespace {
// Keeps each reported progress ratio in order and counts finish calls. The tests expect exactly
// one finish per job, including a failed one.
struct Recorder : ResourceCopyDelegate {
    std::vector<double> ratios;
    int finished = 0;
    void changeProgress(double r) override { ratios.push_back(r); }
    void resourceCopyFinish() override { ++finished; }
};

// A package of our own: the build's settings, a seed database with the given index rows
// (and no rules), the files that exist, and an optional shop list.
fs::path makePackage(const std::vector<BaseSrcManager>& index, const std::vector<std::string>& files, bool withShop) {
    // The caller owns this folder and removes it with fs::remove_all once the TestHome using it
    // has gone out of scope.
    fs::path dir = makeTempDir("morvane-package");
    fs::copy_file(fs::path(MORVANE_TEST_RESOURCES) / "settings.plist", dir / "settings.plist");
    auto db = Database::open(dir / "MorvaneQr.sqlite");
    // Runs once, for the empty extension only, so the package gets just the unsuffixed tables of
    // the main cache.
    for (const std::string& ext : {std::string()}) {
        db->exec(*RegularContent::createTableSql(ext));
        db->exec(*ChildRegex::createTableSql(ext));
        db->exec(*InsteadRegular::createTableSql(ext));
        db->exec(*BaseSrcManager::createTableSql(ext));
    }
    for (const auto& r : index)
        BaseSrcManager::insertWithBaseSrc(r, "", db.get(), true);
    // Each file's body embeds its own name, so a copied file can be told apart from the others.
    for (const auto& f : files)
        writeFileAtomic(dir / f, "<html>" + f + "</html>");
    if (withShop)
        fs::copy(fs::path(MORVANE_TEST_RESOURCES) / ShopResources::kBundle, dir / ShopResources::kBundle,
                 fs::copy_options::recursive);
    return dir;
}
} // namespace

TEST_F(UpdateTest, InstallFillsTheMainCacheFromThePackage) {
    // Stale values are set first so each reset is visible afterwards. mainext "tmp" should move to
    // the second extension, and the sync data should be cleared. An older appversion should make
    // the install wipe the old message.
    auto& prefs = home.env().preferences();
    prefs.set(ResourceCache::kMainExt, "tmp");
    prefs.set(ResourceCache::kSyncData, "{\"x\":1}");
    ResourceCache::setLocalVersion(7);
    // Messages of an earlier version are gone after an upgrade install.
    prefs.set(ResourceCache::kAppVersionKey, "2.16.1");
    DB::open()->exec("INSERT INTO Message (_title) VALUES ('old')");

    Recorder progress;
    auto job = ResourceCopy::install(&progress);
    // install() does part of its work before returning: the version file is already gone and
    // scan_type is already 4. appversion is written only at the end.
    EXPECT_FALSE(fs::exists(ResourceCache::versionFile())) << "the seed version is read again";
    EXPECT_EQ(prefs.getInt("scan_type"), 4);
    EXPECT_EQ(prefs.getString(ResourceCache::kAppVersionKey), "2.16.1") << "saved only when the install has finished";
    settle();
    // Advancing the loop after settling checks that a late progress tick neither calls finish a
    // second time nor moves the ratio off 1.0.
    home.env().loop().advance(100); // a progress tick after the end reports nothing more
    ASSERT_EQ(progress.finished, 1);
    EXPECT_TRUE(job->finished());
    EXPECT_DOUBLE_EQ(job->ratio(), 1.0);

    // mainext is now saved as the empty string rather than removed. The "?" default tells the two
    // apart.
    EXPECT_EQ(prefs.getString(ResourceCache::kMainExt, "?"), "");
    EXPECT_EQ(prefs.getString(ResourceCache::kSecondExt), "tmp");
    EXPECT_FALSE(prefs.getBool(ResourceCache::kSyncFlag, true));
    EXPECT_EQ(prefs.getString(ResourceCache::kSyncData, "?"), "");
    EXPECT_EQ(prefs.getString(ResourceCache::kAppVersionKey), "2.16.2");
    EXPECT_FALSE(ResourceCache::isInstallNeeded());

    auto db = DB::open();
    // The older message is wiped, so the welcome is the only row and gets _id 1. Its UUID, the URL
    // built on serviceBase, a null author and the time "08:30" are all fixed by the install.
    auto messages = db->query("select * from Message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].integer("_id"), 1);
    EXPECT_EQ(messages[0].text("_title"), "欢迎使用Morvane二维码2.16.2版本！");
    EXPECT_EQ(messages[0].text("msgUUID"), "da2b9a0a-573a-47da-9c14-939cb4783ad3");
    EXPECT_EQ(messages[0].text("_htmlURL"), home.env().settings().serviceBase() +
                                                "/loganal/user/message/show.action?msgUUID="
                                                "da2b9a0a-573a-47da-9c14-939cb4783ad3");
    EXPECT_TRUE(messages[0].isNull("_author"));
    EXPECT_EQ(messages[0].text("_time"), "08:30");

    // The shop rule and its replacement land after the seed rows.
    auto rules = db->query("select _idStr, _order from RegularContentDB order by rowid");
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(rules.back().text("_idStr"), "f2f1bd04-ddcd-4ffd-af1c-2d2a509388a7");
    auto seedRules = DB::openForRes()->query("select _idStr from RegularContentDB");
    EXPECT_EQ(rules.size(), seedRules.size() + 1);
    auto reps = db->query("select _idStr from InsteadRegularTableDB order by rowid");
    EXPECT_EQ(reps.back().text("_idStr"), "f2cc04c7-b2d5-4552-b39e-92e5f4f58c4c");

    // The shop files are indexed with no download base and copied into the page root.
    auto entries = ShopResources::entries(ShopResources::loadResPlist());
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries)
        EXPECT_TRUE(
            db->queryOne("select 1 from baseSrc where _id = ? and _baseurl is null", {e["_id"].get<std::string>()}))
            << e.dump();
    // The shop files are copied into the main cache's page root, keeping their folders.
    EXPECT_TRUE(fs::is_regular_file(ResourceCache::resourceRoot("") / "pm.html"));
    EXPECT_TRUE(fs::is_directory(ResourceCache::resourceRoot("") / "images"));
}

// An install that failed (a full disk) leaves "appversion" unsaved, so the next launch
// installs again: that retry keeps the messages the user has and adds the welcome once.
TEST_F(UpdateTest, AnInstallThatFailedIsRetriedWithoutWipingTheMessages) {
    auto& prefs = home.env().preferences();
    ASSERT_TRUE(DB::open()->exec("INSERT INTO Message (_title, msgUUID) VALUES ('pushed', 'p1')"));
    DiskFault::setFull(true);
    Recorder first;
    auto failed = ResourceCopy::install(&first);
    settle();
    DiskFault::setFull(false);
    ASSERT_EQ(first.finished, 1);
    EXPECT_FALSE(failed->succeeded());
    EXPECT_FALSE(failed->error().empty());
    EXPECT_FALSE(prefs.contains(ResourceCache::kAppVersionKey));

    // The second run shows that installing again after a successful install still leaves exactly
    // one welcome.
    for (int run = 0; run < 2; ++run) {
        Recorder again;
        auto retried = ResourceCopy::install(&again);
        settle();
        ASSERT_EQ(again.finished, 1);
        EXPECT_TRUE(retried->succeeded()) << retried->error();
        std::vector<std::string> titles;
        for (const auto& row : DB::open()->query("select _title from Message order by _id"))
            titles.push_back(row.text("_title"));
        EXPECT_EQ(titles, (std::vector<std::string>{"pushed", "欢迎使用Morvane二维码2.16.2版本！"})) << run;
    }
}

// An install is needed unless three conditions all hold: appversion equals this build's "2.16.2",
// mainext has been saved (even as ""), and the main page folder exists. The fifth row is the only
// one where all three hold.
TEST_F(UpdateTest, LaunchDecision) {
    struct Case {
        const char* appversion; // nullptr: never saved
        bool mainext;
        bool pages; // the page folder of the cache in use exists
        bool needed;
    } cases[] = {{nullptr, false, true, true},  {nullptr, true, true, true},   {"2.16.1", true, true, true},
                 {"2.16.2", false, true, true}, {"2.16.2", true, true, false}, {"2.16.2", true, false, true}};
    for (const auto& c : cases) {
        auto& prefs = home.env().preferences();
        prefs.remove(ResourceCache::kAppVersionKey);
        prefs.remove(ResourceCache::kMainExt);
        if (c.appversion)
            prefs.set(ResourceCache::kAppVersionKey, c.appversion);
        if (c.mainext)
            prefs.set(ResourceCache::kMainExt, "");
        // Each case starts with the main wap folder removed. pages recreates only the resource
        // root inside it.
        fs::remove_all(ResourceCache::wap(""));
        if (c.pages)
            fs::create_directories(ResourceCache::resourceRoot(""));
        EXPECT_EQ(ResourceCache::isInstallNeeded(), c.needed)
            << (c.appversion ? c.appversion : "none") << " mainext " << c.mainext << " pages " << c.pages;
    }
}

// Three index rows are used: one whose file exists, one whose file is missing, and one whose type
// climbs two levels up. The job must still finish at ratio 1.0 and copy only page.html. It must
// create nothing named escape in the home folder or its parent.
TEST(ResourceCopy, SkipsMissingAndHostileSeedFilesAndStillCompletes) {
    BaseSrcManager page{"p1", "0", "wap_res", "", "page.html", 1};
    BaseSrcManager missing{"p2", "0", "wap_res", "", "gone.html", 1};
    BaseSrcManager outside{"p3", "0", "../../escape", "", "page.html", 1};
    fs::path package = makePackage({page, missing, outside}, {"page.html"}, false);
    {
        TestHome home(package);
        Recorder progress;
        auto job = ResourceCopy::install(&progress);
        // Work passes between the background pool and the main loop, so both are drained in turns.
        // The bound of 100 rounds keeps a stuck job from hanging the test.
        for (int i = 0; i < 100 && !job->finished(); ++i) {
            home.env().pool().waitIdle();
            home.env().loop().runUntilIdle();
        }
        ASSERT_TRUE(job->finished());
        EXPECT_DOUBLE_EQ(job->ratio(), 1.0);
        EXPECT_TRUE(fs::is_regular_file(ResourceCache::resourceRoot("") / "page.html"));
        EXPECT_FALSE(fs::exists(ResourceCache::resourceRoot("") / "gone.html"));
        EXPECT_FALSE(fs::exists(home.dir() / "escape"));
        EXPECT_FALSE(fs::exists(home.dir().parent_path() / "escape"));
        // Only the shop rule: the package has no seed rules.
        auto rules = DB::open()->query("select _idStr from RegularContentDB");
        // The package has no seed rules, so the single row here is the one the install adds
        // itself.
        ASSERT_EQ(rules.size(), 1u);
    }
    fs::remove_all(package);
}

// copyToCache("") only builds the job, and beginCopy() starts it. With zero rules, files and shop
// entries, finish is still called once, the ratio still ends at 1.0 and appversion is still saved.
TEST(ResourceCopy, EmptySeedDataReportsFullProgress) {
    fs::path package = makePackage({}, {}, false);
    {
        TestHome home(package);
        Recorder progress;
        auto job = ResourceCopy::copyToCache("", &progress);
        job->beginCopy(); // no rules, no files, no shop list
        home.env().pool().waitIdle();
        home.env().loop().runUntilIdle();
        ASSERT_TRUE(job->finished());
        EXPECT_EQ(progress.finished, 1);
        EXPECT_DOUBLE_EQ(job->ratio(), 1.0);
        EXPECT_EQ(home.env().preferences().getString(ResourceCache::kAppVersionKey), "2.16.2");
    }
    fs::remove_all(package);
}
