#include "update/UpdateAction.h"

#include "platform/DiskFault.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Http.h"
#include "platform/Regex.h"
#include "store/CacheExtension.h"
#include "store/DB.h"
#include "update/ResourceCache.h"
#include "update/TransferLimits.h"
#include "update/ZipArchive.h"

#include <cstdio>
#include <unordered_set>

namespace fs = std::filesystem;

namespace morvane {

namespace {
ArchiveLimits archiveLimits() {
    const TransferLimits limits = TransferLimits::fromSettings();
    ArchiveLimits a;
    a.totalBytes = limits.archiveBytes;
    a.entryBytes = limits.archiveEntryBytes;
    a.ratio = limits.archiveRatio;
    return a;
}

// One list import: an existing identifier is updated, a new one inserted, inside one
// transaction; a failed write fails only itself, and the list. The identifiers already
// stored are read once, and the identifier column is indexed, so each item costs one
// statement (prepared once for the whole list) whatever the size of the table: an import
// takes time in proportion to its length.
template <class Record, class Insert, class Update>
bool importList(const std::vector<Record>& list, const char* base, const std::string& ext,
                const std::optional<std::string>& createSql, Insert insert, Update update) {
    if (list.empty())
        return true;
    auto db = DB::open();
    auto table = CacheExtension::table(base, ext);
    if (!db || !createSql || !table)
        return false;
    bool ok = db->exec(*createSql);
    ok = db->exec("CREATE INDEX IF NOT EXISTS " + *table + "_idStr ON " + *table + " (_idStr)") && ok;
    const bool committed = db->transaction([&] {
        std::unordered_set<std::string> known;
        for (const Row& row : db->query("SELECT _idStr FROM " + *table))
            known.insert(row.text("_idStr"));
        for (const Record& r : list) {
            const bool wrote = known.count(r._idStr) ? update(r) : insert(r);
            if (wrote)
                known.insert(r._idStr); // a later item with the same identifier updates it
            ok = wrote && ok;
        }
        return true;
    });
    return ok && committed;
}
} // namespace

std::shared_ptr<UpdateAction> UpdateAction::updateActTo(const std::string& secExt) {
    if (!CacheExtension::isAllowed(secExt) || secExt == CacheExtension::main())
        return nullptr;
    auto action = std::make_shared<UpdateAction>();
    action->_secExt = secExt;
    action->_secWap = ResourceCache::wap(secExt);
    action->_baseSrcArr = BaseSrcManager::findAll(secExt);
    return action;
}

bool UpdateAction::upDateRegularContentList(const std::vector<RegularContent>& list, const std::string& ext) {
    return importList(
        list, "RegularContentDB", ext, RegularContent::createTableSql(ext),
        [&](const RegularContent& r) { return RegularContent::insertWithRegularContent(r, ext); },
        [&](const RegularContent& r) { return RegularContent::updateWithRegularContent(r, ext); });
}

bool UpdateAction::upDateChildRegexList(const std::vector<ChildRegex>& list, const std::string& ext) {
    return importList(
        list, "ChildRegexTableDB", ext, ChildRegex::createTableSql(ext),
        [&](const ChildRegex& c) { return ChildRegex::insertWithChildRegex(c, ext); },
        [&](const ChildRegex& c) { return ChildRegex::updateWithChildRegex(c, ext); });
}

bool UpdateAction::upDateInsteadRegularList(const std::vector<InsteadRegular>& list, const std::string& ext) {
    return importList(
        list, "InsteadRegularTableDB", ext, InsteadRegular::createTableSql(ext),
        [&](const InsteadRegular& i) { return InsteadRegular::insertWithInsteadRegular(i, ext); },
        [&](const InsteadRegular& i) { return InsteadRegular::updateWithInsteadRegular(i, ext); });
}

std::vector<std::string> UpdateAction::slowPatterns(const ChangeSet& set) {
    std::vector<std::string> ids;
    for (const auto& r : set.regularContentList)
        if (Regex::isSlow(r._regex))
            ids.push_back(r._idStr);
    for (const auto& c : set.childRegexList)
        if (Regex::isSlow(c._regexContent))
            ids.push_back(c._idStr);
    return ids;
}

void UpdateAction::log(const std::string& text) {
    if (delegate_)
        delegate_->printLog(text);
}

void UpdateAction::handleResults() {
    _regSuccess = true;
    _srcSuccess = true;
    _resultsArr.clear();
    stored_.clear();
    sCount_ = fCount_ = uCount_ = total_ = finished_ = 0;

    std::string why;
    _resultsDic = ChangeSet::parse(_jsonString, &why);
    if (!_resultsDic) {
        // A set that is not JSON, or whose members have the wrong types, writes nothing.
        log("更新数据无法解析: " + why + "\n");
        _regSuccess = false;
    } else {
        const ChangeSet& set = *_resultsDic;
        // Patterns that backtrack without bound are stored like any other (a search of
        // them is stopped by the time limit and the rule skipped), but named here.
        slowPatterns_ = slowPatterns(set);
        for (const auto& id : slowPatterns_)
            log("rule " + id + ": its pattern backtracks without bound; a search past the time limit skips it\n");
        bool ok = true;
        if (!set.childRegexList.empty()) {
            ok = upDateChildRegexList(set.childRegexList, _secExt);
            _regSuccess = ok;
        }
        if (!set.insteadRegularList.empty() && !upDateInsteadRegularList(set.insteadRegularList, _secExt)) {
            _regSuccess = false;
            ok = false;
        }
        if (!set.regularContentList.empty() && ok) {
            _regSuccess = upDateRegularContentList(set.regularContentList, _secExt);
            log("更新正则 " + std::to_string(set.regularContentList.size()) + (_regSuccess ? "  成功\n" : "  失败\n"));
        }
        {
            std::lock_guard lock(lock_);
            _downReqTimes = 0;
        }
        if (set.hasRes)
            startDownloads();
    }
    // The outcome is reported once the last download has finished (now, when none started).
    waiting_ = true;
    env().loop().post([self = shared_from_this()] { self->waitDownloadFinish(); });
}

void UpdateAction::startDownloads() {
    const auto& list = _resultsDic->baseResList;
    const TransferLimits limits = TransferLimits::fromSettings();
    total_ = int(list.size());
    places_.assign(list.size(), {});
    for (size_t i = 0; i < list.size(); ++i) {
        const ChangeSetResource& item = list[i];
        _resultsArr.push_back(item);
        const int at = item.record.indexAtArray(_baseSrcArr);
        const bool needed = at < 0 || _baseSrcArr[size_t(at)].version < item.record.version;
        if (!needed) {
            log("资源文件 " + item.record.type + "/" + item.record.fileName + "已经下载完成，不再重新请求。。。\n");
            continue;
        }
        // A type or file name that would leave the spare folder fails the item unfetched.
        auto folder = ResourceCache::typeFolder(_secWap, item.record.type);
        auto place =
            folder ? ResourceCache::resourceFile(_secWap, item.record.type, item.record.fileName) : std::nullopt;
        if (!place) {
            log("资源文件 " + item.record.fileName + " 下载失败。。。\n");
            _srcSuccess = false;
            ++fCount_;
            continue;
        }
        std::error_code ec;
        fs::create_directories(*folder, ec);
        // The reply goes straight into a file beside its place: renamed into place when it
        // is a page, unpacked from there when it is an archive.
        fs::path received = *place;
        if (item.iszip)
            received += ".zip";
        places_[i] = {*folder, *place, temporarySibling(received)};
        HttpRequest request;
        request.url = item.address();
        request.timeoutMs = limits.resourceDeadlineMs;
        request.maxBodyBytes = limits.resourceBytes;
        request.bodyFile = places_[i].received;
        request.cancelled = cancelled_;
        {
            std::lock_guard lock(lock_);
            ++_downReqTimes;
        }
        ++uCount_;
        log("资源文件 " + request.url + " 请求下载。。。\n");
        env().http().send(
            request, [self = shared_from_this(), i](HttpResponse response) { self->downloadFinished(i, response); });
    }
}

void UpdateAction::downloadFinished(size_t tag, const HttpResponse& response) {
    bool ok = false;
    std::string address;
    if (tag < _resultsArr.size() && tag < places_.size()) {
        const ChangeSetResource& item = _resultsArr[tag];
        const BaseSrcManager& r = item.record;
        const Place& p = places_[tag];
        address = item.address();
        std::error_code ec;
        if (response.status != 200) {
            log("资源文件 " + r.fileName + " 下载失败。。。" +
                (response.error.empty() ? std::string() : " (" + response.error + ")") + "\n");
        } else if (!item.iszip) {
            // A link at the place is replaced by the rename, never written through.
            ok = !DiskFault::full() && std::rename(p.received.c_str(), p.place.c_str()) == 0;
        } else {
            std::string why;
            ok = ZipArchive::extractAll(p.received, p.folder, &why, archiveLimits());
            if (!why.empty())
                log("资源文件 " + r.fileName + " 解压失败: " + why + "\n");
        }
        fs::remove(p.received, ec);
        if (ok) {
            log("资源文件 " + p.place.string() + " 下载成功。。。\n");
            stored_.push_back({tag, p.place.string()});
        } else {
            _srcSuccess = false;
            ++fCount_;
        }
    }
    int started, done;
    bool last;
    {
        std::lock_guard lock(lock_);
        last = --_downReqTimes == 0;
        done = ++finished_;
        started = uCount_;
    }
    if (observer_ && tag < _resultsArr.size())
        observer_(address, ok, done, started);
    if (last && waiting_)
        env().loop().post([self = shared_from_this()] { self->waitDownloadFinish(); });
}

void UpdateAction::writeIndex() {
    if (stored_.empty())
        return;
    // The index rows of the stored files, in one transaction: an update of a few hundred
    // files costs one commit instead of one each.
    auto db = DB::open();
    if (auto create = BaseSrcManager::createTableSql(_secExt); db && create)
        db->exec(*create);
    bool committed = db && db->transaction([&] {
        for (const Stored& s : stored_) {
            const BaseSrcManager& r = _resultsArr[s.index].record;
            const int at = r.indexAtArray(_baseSrcArr);
            if (at < 0) {
                if (BaseSrcManager::insertWithBaseSrc(r, _secExt)) {
                    ++sCount_;
                    _baseSrcArr.push_back(r);
                    log("新增资源文件" + r.fileName + " 成功。。。\n");
                    continue;
                }
            } else if (BaseSrcManager::updataBaseSrc(r, _secExt)) {
                ++sCount_;
                _baseSrcArr[size_t(at)].version = r.version;
                log("更新资源文件" + r.fileName + "  成功。。。\n");
                continue;
            }
            _srcSuccess = false;
            ++fCount_;
        }
        return true;
    });
    if (!committed) {
        _srcSuccess = false;
        _baseSrcArr = BaseSrcManager::findAll(_secExt);
    }
    stored_.clear();
}

void UpdateAction::waitDownloadFinish() {
    {
        std::lock_guard lock(lock_);
        if (_downReqTimes != 0 || !waiting_)
            return; // the last download to finish runs the wait again
        waiting_ = false;
    }
    writeIndex();
    log("等待更新中....\n");
    if (!delegate_)
        return;
    if (_regSuccess && _srcSuccess) {
        log("更新成功,通知UpdateThreads....\n");
        delegate_->updateCacheFinish();
    } else {
        delegate_->updateCacheError();
    }
}

} // namespace morvane
