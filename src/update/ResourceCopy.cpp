/*
 * Runs the first-run install of a cache. copyToCache resets the cache keys and folders. install
 * adds the rows of the packaged seed database, the shop list and one extra rule and replacement,
 * then starts beginCopy. beginCopy runs one database task and one copy task per seed row and shop
 * entry on the background pool, while a tick on the run loop reports progress. The task that
 * finishes last posts done to the run loop, which saves "appversion" only when no part failed.
 * _num, remaining_ and failures_ are atomics shared by the pool threads, and error_ is guarded by
 * errorMutex_.
 */
#include "update/ResourceCopy.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "services/ClientVersion.h"
#include "store/CacheExtension.h"
#include "store/DB.h"
#include "update/CopyFileTool.h"
#include "update/ResourceCache.h"
#include "update/ShopResources.h"

namespace fs = std::filesystem;

namespace morvane {

namespace {
constexpr int64_t kProgressMs = 100;
constexpr const char* kWelcomeUUID = "da2b9a0a-573a-47da-9c14-939cb4783ad3";
constexpr const char* kWelcomeTitle = "欢迎使用Morvane二维码2.16.2版本！";
constexpr const char* kWelcomeContent =
    "欢迎使用Morvane二维码2.16.2版本！Morvane二维码2.16.2版本全新展现扫码及用户界面，增加用户系统，"
    "优化扫码速率和扫码识别率，为您提供更快捷更高效的扫码体验。";
constexpr const char* kMessageTable =
    " CREATE TABLE IF NOT EXISTS [Message] (_id integer NOT NULL PRIMARY KEY AUTOINCREMENT,_authorid integer,_author "
    "text,"
    "_receiverid integer,_title text,_content text,_htmlURL text,_dateline text,_type varchar,_isreaded boolean,"
    "_date text,_time text,msgUUID text,isdel integer DEFAULT 1) ";

// A missing or null key gives "", a string is returned as it is, an integer as decimal text, and
// any other value as its JSON text, for example 1.5 gives "1.5" and true gives "true".
std::string jsonText(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return "";
    if (it->is_string())
        return it->get<std::string>();
    return it->is_number_integer() ? std::to_string(it->get<int64_t>()) : it->dump();
}

// Builds a row from a shop entry; a non-numeric "_version" becomes 0 through atoi.
BaseSrcManager shopRecord(const nlohmann::json& entry) {
    BaseSrcManager r;
    r.mid = jsonText(entry, "_id");
    r.pid = jsonText(entry, "_pid");
    r.type = jsonText(entry, "_type");
    r.fileName = jsonText(entry, "_filename");
    r.version = std::atoi(jsonText(entry, "_version").c_str());
    return r;
}

// "name.ext" → ("name", "ext"); a name without a dot has no extension.
std::pair<std::string, std::string> splitName(const std::string& fileName) {
    // A dot counts only after the last slash and not at the start: "x.tar.gz" gives ("x.tar",
    // "gz"), "a.b/c" gives ("a.b/c", ""), and ".hidden" gives (".hidden", "").
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0)
        return {fileName, ""};
    return {fileName.substr(0, dot), fileName.substr(dot + 1)};
}

} // namespace

enum class ResourceCopy::Copied : int { Done, NotInPackage, Refused, Failed };

namespace {
using Copied = ResourceCopy::Copied;

// Copies a package file into the cache folder of its type.
Copied copyIntoCache(const std::optional<fs::path>& source, const fs::path& wap, const BaseSrcManager& r) {
    std::error_code ec;
    // A source that is absent or is not a regular file is reported as NotInPackage, which copied
    // only logs.
    if (!source || !fs::is_regular_file(*source, ec))
        return Copied::NotInPackage;
    auto folder = ResourceCache::typeFolder(wap, r.type);
    // Type and file name are both checked before anything is created, so a refused entry leaves no
    // new folder.
    if (!folder || !ResourceCache::resourceFile(wap, r.type, r.fileName))
        return Copied::Refused; // its type or name would leave the cache folder
    // Errors here are ignored; a folder that could not be made shows up as a Failed copy.
    fs::create_directories(*folder, ec);
    auto [base, ext] = splitName(r.fileName);
    return CopyFileTool::copyFileFromRes(source->string(), folder->string(), base, ext) ? Copied::Done : Copied::Failed;
}
} // namespace

std::shared_ptr<ResourceCopy> ResourceCopy::copyToCache(const std::string& ext, ResourceCopyDelegate* delegate) {
    // install calls this with "" and uses the result without a check, so "" must be an allowed
    // extension.
    if (!CacheExtension::isAllowed(ext))
        return nullptr;
    auto job = std::make_shared<ResourceCopy>();
    job->mExt = ext;
    job->delegate_ = delegate;
    // With ext "" the spare cache gets "tmp"; any other ext leaves "secondext" empty. The sync
    // flag is cleared and "syncdata" emptied.
    env().preferences().setMany({{ResourceCache::kMainExt, ext},
                                 {ResourceCache::kSecondExt, ext.empty() ? "tmp" : ""},
                                 {ResourceCache::kSyncFlag, false},
                                 {ResourceCache::kSyncData, ""}});
    job->wap = ResourceCache::wap(ext);
    // createFolder makes one level only, so each parent is created before its child.
    CopyFileTool::createFolder(job->wap.string());
    CopyFileTool::createFolder((job->wap / "wap_res").string());
    CopyFileTool::createFolder((job->wap / "wap_res" / "images").string());
    return job;
}

std::shared_ptr<ResourceCopy> ResourceCopy::install(ResourceCopyDelegate* delegate) {
    // "appversion" is saved only by an install that succeeded: present and different, it
    // names the version this one upgrades from.
    const std::string previous = env().preferences().getString(ResourceCache::kAppVersionKey);
    auto job = copyToCache("", delegate);
    // For example, a saved "2.16.1" that differs from kAppVersion replaces messages; an empty
    // value (first run) or the same version keeps them.
    job->replaceMessages_ = !previous.empty() && previous != kAppVersion;
    // When the packaged database cannot be opened, the seed lists stay empty and the install still
    // creates the tables and copies the shop files.
    if (auto seed = DB::openForRes()) {
        job->RegularContentRes = RegularContent::findAllFromDB(*seed, "");
        job->ChildRegexRes = ChildRegex::findAllFromDB(*seed, "");
        job->BaseSrcRes = BaseSrcManager::findAllFromDB(*seed, "");
        job->InsteadRegularRes = InsteadRegular::findAllFromDB(*seed, "");
    }
    job->setShopResList(ShopResources::loadResPlist());
    job->addInsteadRegular(ShopResources::createInsteadRegular());
    job->addRegularContent(ShopResources::createRegularContent());
    // Must run after every list is set, because beginCopy sizes the counters from them.
    job->beginCopy();
    std::error_code ec;
    // Removing the version file makes localVersion copy it again from the package on its next
    // read.
    fs::remove(ResourceCache::versionFile(), ec);
    env().preferences().set("scan_type", 4);
    return job;
}

double ResourceCopy::ratio() const {
    // With no work counted the ratio is 1.0; otherwise it is clamped, so 30 of 40 gives 0.75.
    if (_totalnum == 0)
        return 1.0;
    const double r = double(_num) / double(_totalnum);
    return r > 1.0 ? 1.0 : r;
}

void ResourceCopy::beginCopy() {
    shopEntries_ = ShopResources::entries(shopResList);
    _num = 0;
    // Seed rows and shop entries count twice, once for their database row and once for their file
    // copy. For example, 10 seed rows, 5 shop entries and 13 other rows give 20 + 10 + 13 = 43.
    _totalnum = int(2 * BaseSrcRes.size() + RegularContentRes.size() + ChildRegexRes.size() + InsteadRegularRes.size() +
                    2 * shopEntries_.size());
    finish_ = false;
    // One database task plus one copy task per seed row and per shop entry. The count is set
    // before any task is submitted, so only the last taskDone sees zero.
    remaining_ = int(1 + BaseSrcRes.size() + shopEntries_.size());

    // Each task and tick holds `self`, which keeps the job alive until all of them have run.
    auto self = shared_from_this();
    auto& pool = env().pool();
    pool.submit([self] {
        self->databaseTask();
        self->taskDone();
    });
    for (const auto& row : BaseSrcRes)
        pool.submit([self, &row] {
            self->copySeedFile(row);
            self->taskDone();
        });
    for (const auto& entry : shopEntries_)
        pool.submit([self, &entry] {
            self->copyShopFile(entry);
            self->taskDone();
        });
    // The first progress report comes 100 ms after the start.
    env().loop().postDelayed(kProgressMs, [self] { self->tick(); });
}

void ResourceCopy::tick() {
    // done sets finish_ on the run loop, where tick also runs, which ends the rescheduling.
    if (finish_)
        return;
    if (delegate_)
        delegate_->changeProgress(ratio());
    env().loop().postDelayed(kProgressMs, [self = shared_from_this()] { self->tick(); });
}

void ResourceCopy::taskDone() {
    // Only the task that brings the count to zero posts done, so done runs once and on the run
    // loop, not on a pool thread.
    if (--remaining_ == 0)
        env().loop().post([self = shared_from_this()] { self->done(); });
}

void ResourceCopy::failed(const std::string& what) {
    Logger::log("install: " + what);
    ++failures_;
    std::lock_guard lock(errorMutex_);
    // failures_ counts every failure, while error_ keeps only the first message.
    if (error_.empty())
        error_ = what;
}

std::string ResourceCopy::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void ResourceCopy::done() {
    finish_ = true;
    // "appversion" is saved only when nothing failed; a failed save is itself a failure, so
    // succeeded() then returns false.
    if (succeeded() && !env().preferences().set(ResourceCache::kAppVersionKey, kAppVersion))
        failed("the preferences could not be written");
    // The delegate is told on success and on failure alike; succeeded() and error() tell them
    // apart.
    if (delegate_)
        delegate_->resourceCopyFinish();
}

void ResourceCopy::databaseTask() {
    auto path = DB::DBPathForDocument();
    auto db = path ? Database::open(*path) : nullptr;
    if (!db) {
        failed("the shared database cannot be opened");
        // The database share of the total is counted as done, so the progress still reaches 1.0
        // when the copies finish.
        _num += int(BaseSrcRes.size() + shopEntries_.size() + ChildRegexRes.size() + InsteadRegularRes.size() +
                    RegularContentRes.size());
        return;
    }
    const std::string& E = mExt;
    // A failing statement does not stop the others, but it fails the install.
    const int before = failures_;
    const bool committed = db->transaction([&] {
        auto check = [&](bool ok) {
            if (!ok)
                failed(db->lastError());
        };
        auto run = [&](const std::optional<std::string>& sql) {
            if (sql)
                check(db->exec(*sql));
        };
        // An upgrade starts the messages afresh; the retry of an install that failed keeps
        // the ones the user has. The welcome message is added once.
        if (replaceMessages_)
            run(" DROP TABLE IF EXISTS Message ");
        run(std::string(kMessageTable));
        // The NOT EXISTS test on msgUUID keeps a repeated install from adding a second welcome
        // message. The UUID is bound twice, once as the value and once in the test.
        if (!db->exec("INSERT INTO Message (_authorid,_author,_receiverid,_title,_content,_htmlURL,_dateline,"
                      "_type,_isreaded,_date,_time,msgUUID) SELECT 0,NULL,0,?,?,?,"
                      "datetime(CURRENT_TIMESTAMP,'localtime'),'0',0,date('now'),'08:30',? "
                      "WHERE NOT EXISTS (SELECT 1 FROM Message WHERE msgUUID = ?)",
                      {std::string(kWelcomeTitle), std::string(kWelcomeContent),
                       env().settings().serviceBase() + "/loganal/user/message/show.action?msgUUID=" + kWelcomeUUID,
                       std::string(kWelcomeUUID), std::string(kWelcomeUUID)}))
            failed(db->lastError());

        // Each table is dropped and created again for extension E, so no row of an earlier install
        // remains.
        run(BaseSrcManager::dropTableSql(E));
        run(BaseSrcManager::createTableSql(E));
        for (const auto& r : BaseSrcRes) {
            check(BaseSrcManager::insertWithBaseSrc(r, E, db.get(), r.baseUrl.empty()));
            ++_num;
        }
        for (const auto& entry : shopEntries_) {
            // Shop entries are stored in the same table as the seed rows.
            check(BaseSrcManager::insertWithBaseSrc(shopRecord(entry), E, db.get(), true));
            ++_num;
        }
        run(ChildRegex::dropTableSql(E));
        run(ChildRegex::createTableSql(E));
        for (const auto& c : ChildRegexRes) {
            check(ChildRegex::insertWithChildRegex(c, E, db.get()));
            ++_num;
        }
        run(InsteadRegular::dropTableSql(E));
        run(InsteadRegular::createTableSql(E));
        for (const auto& i : InsteadRegularRes) {
            check(InsteadRegular::insertWithInsteadRegular(i, E, db.get()));
            ++_num;
        }
        run(RegularContent::dropTableSql(E));
        run(RegularContent::createTableSql(E));
        for (const auto& r : RegularContentRes) {
            check(RegularContent::insertWithRegularContent(r, E, db.get()));
            ++_num;
        }
        return true;
    });
    // A transaction that fails without any statement failure still fails the install; when a
    // statement already failed, its message stays the first error.
    if (!committed && failures_ == before)
        failed("the install's transaction did not commit: " + db->lastError());
}

void ResourceCopy::copySeedFile(const BaseSrcManager& row) {
    // The package file: below its type folder in the resources, else by its name alone.
    const fs::path resources = env().paths().resources;
    std::optional<fs::path> source;
    std::error_code ec;
    // For example, type "js" and name "a.js" are looked for at resources/js/a.js first and then at
    // resources/a.js. The fallback is only confined here; copyIntoCache checks that it exists.
    if (auto byType = ResourceCache::resourceFile(resources, row.type, row.fileName);
        byType && fs::is_regular_file(*byType, ec))
        source = byType;
    else
        source = confinedPath(resources, row.fileName);
    copied("seed file " + row.type + "/" + row.fileName, copyIntoCache(source, wap, row));
}

void ResourceCopy::copyShopFile(const nlohmann::json& entry) {
    const BaseSrcManager r = shopRecord(entry);
    // Shop files are looked for only below the shop bundle, by type and name, with no fallback.
    const fs::path bundle = env().paths().resources / ShopResources::kBundle;
    copied("shop file " + r.type + "/" + r.fileName,
           copyIntoCache(ResourceCache::resourceFile(bundle, r.type, r.fileName), wap, r));
}

void ResourceCopy::copied(const std::string& what, Copied outcome) {
    // A file missing from the package, or whose place would leave the cache, is skipped;
    // one that cannot be written fails the install.
    switch (outcome) {
    case Copied::NotInPackage:
        Logger::log("install: " + what + " is not in the package");
        break;
    case Copied::Refused:
        Logger::log("install: " + what + " would leave the cache folder");
        break;
    case Copied::Failed:
        failed(what + " could not be copied");
        break;
    case Copied::Done:
        break;
    }
    // Every outcome advances the progress, so skipped and failed files still count toward the
    // total.
    ++_num;
}

} // namespace morvane
