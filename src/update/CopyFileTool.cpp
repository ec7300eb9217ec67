#include "update/CopyFileTool.h"

#include "platform/DiskFault.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "store/CacheExtension.h"
#include "store/DB.h"
#include "update/BaseSrcManager.h"
#include "update/ChangeSet.h"
#include "update/ResourceCache.h"
#include "update/UpdateAction.h"

namespace fs = std::filesystem;

namespace morvane {

namespace {

// Copies the folder tree `from` into `to`, replacing files; links are not followed.
bool copyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        return true; // nothing there yet
    fs::create_directories(to, ec);
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::skip_symlinks, ec);
    return !ec;
}

// Copies one resource file from the main to the spare cache folder.
bool copyResource(const fs::path& wap, const fs::path& wapSec, const BaseSrcManager& r) {
    auto from = ResourceCache::resourceFile(wap, r.type, r.fileName);
    auto folder = ResourceCache::typeFolder(wapSec, r.type);
    if (!from || !folder)
        return false;
    std::error_code ec;
    fs::create_directories(*folder, ec);
    auto to = ResourceCache::resourceFile(wapSec, r.type, r.fileName);
    if (!to || !fs::is_regular_file(*from, ec))
        return false;
    if (fs::is_symlink(*to, ec))
        fs::remove(*to, ec);
    return fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, ec) && !ec;
}
} // namespace

bool CopyFileTool::createFolder(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directory(path, ec);
    return fs::is_directory(path, ec);
}

bool CopyFileTool::copyFileFromRes(const std::string& source, const std::string& toPath, const std::string& fileName,
                                   const std::string& fileType) {
    std::error_code ec;
    if (source.empty() || !fs::is_regular_file(source, ec) || DiskFault::full())
        return false;
    auto target = confinedPath(toPath, fileType.empty() ? fileName : fileName + "." + fileType);
    if (!target)
        return false;
    if (fs::is_symlink(*target, ec))
        fs::remove(*target, ec);
    return fs::copy_file(source, *target, fs::copy_options::overwrite_existing, ec) && !ec;
}

std::shared_ptr<CopyFileTool> CopyFileTool::copyObjectFromMainCache(const std::string& mainExt,
                                                                    const std::string& secExt) {
    // The cache in use is never written: a copy onto itself is refused.
    if (mainExt == secExt || !CacheExtension::isAllowed(mainExt) || !CacheExtension::isAllowed(secExt))
        return nullptr;
    auto tool = std::make_shared<CopyFileTool>();
    tool->mExt_ = mainExt;
    tool->secExt_ = secExt;
    tool->wap_ = ResourceCache::wap(mainExt);
    tool->wapSec_ = ResourceCache::wap(secExt);
    createFolder(tool->wapSec_.string());
    return tool;
}

void CopyFileTool::beginCopy() {
    copySuccess_ = true;
    threads_ = 0;
    const std::string syncdata = env().preferences().getString(ResourceCache::kSyncData);
    // The work reports back to the run loop as soon as it ends.
    env().pool().submit([self = shared_from_this(), syncdata] {
        if (syncdata.empty())
            self->wholeCopy();
        else
            self->reapply(syncdata);
        ++self->threads_;
        env().loop().post([self] { self->check(); });
    });
}

void CopyFileTool::check() {
    if (threads_ < 1)
        return;
    threads_ = 0;
    if (!delegate_)
        return;
    if (copySuccess_)
        delegate_->copyFileFinish();
    else
        delegate_->copyFileError();
}

void CopyFileTool::wholeCopy() {
    auto path = DB::DBPathForDocument();
    auto db = path ? Database::open(*path) : nullptr;
    if (!db) {
        copySuccess_ = false;
        return;
    }
    auto rules = RegularContent::findAllFromDB(*db, mExt_);
    auto children = ChildRegex::findAllFromDB(*db, mExt_);
    auto index = BaseSrcManager::findAllFromDB(*db, mExt_);
    auto replacements = InsteadRegular::findAllFromDB(*db, mExt_);

    // The pages and pictures first, whole: an archive may have brought files that the
    // index does not name, and the spare cache is to be the same as the main one.
    bool filesOk = copyTree(wap_, wapSec_);

    bool ok = db->transaction([&] {
        bool good = true;
        auto run = [&](const std::optional<std::string>& sql) { good = sql && db->exec(*sql) && good; };
        run(InsteadRegular::dropTableSql(secExt_));
        run(InsteadRegular::createTableSql(secExt_));
        for (const auto& r : replacements)
            good = InsteadRegular::insertWithInsteadRegular(r, secExt_, db.get()) && good;
        run(ChildRegex::dropTableSql(secExt_));
        run(ChildRegex::createTableSql(secExt_));
        for (const auto& c : children)
            good = ChildRegex::insertWithChildRegex(c, secExt_, db.get()) && good;
        run(RegularContent::dropTableSql(secExt_));
        run(RegularContent::createTableSql(secExt_));
        for (const auto& r : rules)
            good = RegularContent::insertWithRegularContent(r, secExt_, db.get()) && good;
        run(BaseSrcManager::dropTableSql(secExt_));
        run(BaseSrcManager::createTableSql(secExt_));
        for (const auto& r : index) {
            // A row is carried over with its file only; a missing file is fetched again
            // by a later update (its row is then missing from the index).
            auto file = ResourceCache::resourceFile(wapSec_, r.type, r.fileName);
            std::error_code ec;
            if (!file || !fs::is_regular_file(*file, ec))
                continue;
            good = BaseSrcManager::insertWithBaseSrc(r, secExt_, db.get(), r.baseUrl.empty()) && good;
        }
        return good;
    });
    if (!ok || !filesOk) {
        Logger::log("copy of the main cache failed: " + db->lastError());
        copySuccess_ = false;
    }
}

void CopyFileTool::reapply(const std::string& text) {
    auto set = ChangeSet::parse(text);
    if (!set) {
        copySuccess_ = false;
        return;
    }
    bool ok = true;
    if (!set->childRegexList.empty()) {
        ok = UpdateAction::upDateChildRegexList(set->childRegexList, secExt_);
        if (!ok)
            copySuccess_ = false;
    }
    if (!set->insteadRegularList.empty() && !UpdateAction::upDateInsteadRegularList(set->insteadRegularList, secExt_)) {
        copySuccess_ = false;
        ok = false;
    }
    if (!set->regularContentList.empty() && ok &&
        !UpdateAction::upDateRegularContentList(set->regularContentList, secExt_))
        copySuccess_ = false;

    if (!set->hasRes)
        return;
    auto known = BaseSrcManager::findAll(secExt_);
    std::vector<const BaseSrcManager*> copiedRows;
    for (const auto& item : set->baseResList) {
        const BaseSrcManager& r = item.record;
        bool copied;
        if (item.iszip) {
            // An archive was unpacked into its folder: the folder is what it delivered.
            auto from = ResourceCache::typeFolder(wap_, r.type);
            auto to = ResourceCache::typeFolder(wapSec_, r.type);
            copied = from && to && copyTree(*from, *to);
        } else {
            copied = copyResource(wap_, wapSec_, r);
        }
        if (copied)
            copiedRows.push_back(&r);
        else
            copySuccess_ = false;
    }
    if (copiedRows.empty())
        return;
    // The index rows of the copied files in one transaction: a change set of a few hundred
    // files costs one commit instead of one each.
    auto db = DB::open();
    if (auto create = BaseSrcManager::createTableSql(secExt_); db && create)
        db->exec(*create);
    const bool committed = db && db->transaction([&] {
        for (const BaseSrcManager* r : copiedRows) {
            const int at = r->indexAtArray(known);
            const bool written = at < 0 ? BaseSrcManager::insertWithBaseSrc(*r, secExt_, db.get())
                                        : BaseSrcManager::updataBaseSrc(*r, secExt_, db.get());
            if (!written)
                copySuccess_ = false;
            else if (at < 0)
                known.push_back(*r);
        }
        return true;
    });
    if (!committed)
        copySuccess_ = false;
}

} // namespace morvane
