/*
 * Test fixture for the update tests. SetUp swaps in a fake HTTP facility and sends logger output
 * into `log`. The tests then use install() or installAndLevel() to reach a known cache state, and
 * settle() to let queued loop and pool work finish. The query helpers read the database directly.
 * makeZip builds archive bytes through a temporary file.
 */
#include "update/UpdateFixture.h"

#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "store/DB.h"
#include "update/CopyFileTool.h"
#include "update/ResourceCache.h"
#include "update/ResourceCopy.h"

#include <minizip/zip.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace morvane::test {

void UpdateTest::SetUp() {
    http = std::make_shared<FakeHttp>(home.env().loop());
    home.env().facilities().http = http;
    Logger::setEnabled(true);
    // The sink captures `this`, so TearDown must clear it before the fixture is destroyed.
    Logger::setSink([this](const std::string& line) { log.push_back(line); });
}

void UpdateTest::TearDown() {
    Logger::setSink(nullptr);
    Logger::setEnabled(false);
}

// Returns only after two quiet passes in a row: pool idle and zero loop callbacks run. The cap of
// 1000 rounds makes a cycle that never stops return silently rather than hang.
void UpdateTest::settle() {
    for (int i = 0; i < 1000; ++i) {
        home.env().pool().waitIdle();
        if (home.env().loop().runUntilIdle() == 0) {
            home.env().pool().waitIdle();
            if (home.env().loop().runUntilIdle() == 0)
                return;
        }
    }
}

void UpdateTest::install() {
    struct Quiet : ResourceCopyDelegate {
        void changeProgress(double) override {}
        void resourceCopyFinish() override {}
    } quiet;
    // `quiet` lives on this stack frame, so settle() has to run the job to its end before the
    // function returns.
    auto job = ResourceCopy::install(&quiet);
    settle();
    ASSERT_TRUE(job->finished());
}

void UpdateTest::installAndLevel() {
    install();
    struct Level : CopyFileToolDelegate {
        bool ok = false;
        void copyFileFinish() override { ok = true; }
        void copyFileError() override {}
    } level;
    // Copies the main cache "" into the spare "tmp". The sync flag is set by hand only after the
    // copy reports it has finished.
    auto copy = CopyFileTool::copyObjectFromMainCache("", "tmp");
    ASSERT_TRUE(copy);
    copy->setDelegate(&level);
    copy->beginCopy();
    settle();
    ASSERT_TRUE(level.ok);
    home.env().preferences().set(ResourceCache::kSyncFlag, true);
}

bool UpdateTest::logged(const std::string& part) const {
    for (const auto& line : log)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// Returns -1 when the database cannot be opened, the table is missing or no row comes back. This
// tells a missing table apart from an empty one (0).
int UpdateTest::count(const std::string& table) {
    auto db = DB::open();
    if (!db || !db->tableExists(table))
        return -1;
    auto row = db->queryOne("select count(*) as n from " + table);
    return row ? int(row->integer("n")) : -1;
}

std::string UpdateTest::spareRuleRegex(const std::string& id) {
    auto row = DB::open()->queryOne("select _regex from RegularContentDBtmp where _idStr = ?", {id});
    // An empty string means no row with that `_idStr` in the "tmp" rule table.
    return row ? row->text("_regex") : "";
}

std::string makeZip(const std::vector<ZipEntry>& entries) {
    fs::path file = makeTempDir("morvane-zip") / "a.zip";
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    for (const auto& e : entries) {
        zip_fileinfo info{};
        if (e.link)
            info.external_fa = uLong(S_IFLNK | 0777) << 16;
        zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8, 0, 0);
        zipWriteInFileInZip(zip, e.data.data(), unsigned(e.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    auto bytes = readFile(file);
    fs::remove_all(file.parent_path());
    // The temporary directory is removed before returning; a failed read gives an empty string.
    return bytes.value_or("");
}

} // namespace morvane::test
