/*
 * Runs the background rule-set update cycle and keeps the spare cache a copy of the main one. A
 * cycle goes from run through locate, sendCheck, checkAnswered, sendChangeRequest and
 * changesAnswered. It then waits until the spare cache is in sync before an UpdateAction imports
 * the change set into it. On success, updateCacheFinish swaps the main and spare extensions and
 * starts a copy into the new spare cache. Each asynchronous step carries the cycle number and
 * drops itself when a newer cycle has begun or this one has ended, and a finished path records its
 * outcome through endCycle.
 */
#include "update/UpdateThreads.h"

#include "platform/Environment.h"
#include "platform/Logger.h"
#include "platform/Regex.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleLists.h"
#include "services/ClientVersion.h"
#include "services/MorvaneQRAPP.h"
#include "update/BaseSrcManager.h"
#include "update/ChangeSet.h"
#include "update/ResourceCache.h"
#include "update/TransferLimits.h"

#include <cstdio>
#include <cstdlib>

namespace morvane {

namespace {
// How long the import waits between checks of the sync flag while the spare cache is still being
// copied.
constexpr int64_t kWaitMs = 1000;
// The delay before a failed copy of the main cache is tried again.
constexpr int64_t kCopyRetryMs = 30000;
constexpr const char* kCheckPath = "/loganal/statistic/need-update209.action";
constexpr const char* kChangesPath = "/loganal/statistic/doings/start-up-iphone209.action";

std::string failureText(const HttpResponse& r) {
    if (!r.error.empty())
        return r.error;
    return "HTTP " + std::to_string(r.status);
}
} // namespace

UpdateThreads& UpdateThreads::shared() {
    return env().service<UpdateThreads>();
}

const char* UpdateThreads::outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::UpToDate:
        return "up-to-date";
    case Outcome::NoUpdateData:
        return "no-update-data";
    case Outcome::BadReply:
        return "bad-reply";
    case Outcome::Cancelled:
        return "cancelled";
    case Outcome::RequestFailed:
        return "request-failed";
    case Outcome::ImportFailed:
        return "import-failed";
    case Outcome::Switched:
        return "switched";
    case Outcome::None:
        break;
    }
    return "unfinished";
}

bool UpdateThreads::succeeded(Outcome outcome) {
    // A check that found nothing newer, or a set with nothing to apply, counts as success, as does
    // a completed switch.
    return outcome == Outcome::UpToDate || outcome == Outcome::NoUpdateData || outcome == Outcome::Switched;
}

std::string UpdateThreads::serviceBase() const {
    // A base set on this object overrides the one in the settings.
    return serviceBase_.empty() ? env().settings().serviceBase() : serviceBase_;
}

void UpdateThreads::printLog(const std::string& text) {
    Logger::log(text);
}

void UpdateThreads::readExtensions() {
    auto& prefs = env().preferences();
    mainExt = prefs.getString(ResourceCache::kMainExt);
    // With no stored preference the spare cache's extension is "tmp".
    secExt = prefs.getString(ResourceCache::kSecondExt, "tmp");
}

HttpRequest UpdateThreads::jsonPost(const std::string& path, const std::string& body, int timeoutMs,
                                    int64_t maxReplyBytes) const {
    HttpRequest request;
    request.method = "POST";
    request.url = serviceBase() + path;
    request.body = body;
    request.contentType = "application/json";
    request.timeoutMs = timeoutMs;
    request.maxBodyBytes = maxReplyBytes;
    request.cancelled = cancelled_;
    return request;
}

void UpdateThreads::run() {
    // A run while a cycle is under way is ignored. Incrementing cycle_ makes every reply or posted
    // task of an earlier cycle, which captured the old number, drop itself.
    if (cycleRunning_)
        return;
    cycleRunning_ = true;
    ++cycle_;
    // Each cycle gets a fresh token, so a token set true by an earlier cancel does not stop the
    // new requests.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    outcome_ = Outcome::None;
    lastError_.clear();
    changes_ = {};
    readExtensions();
    locate();
    // The copy is started only when the spare cache is not marked in sync. The import later waits
    // for that flag.
    if (!env().preferences().getBool(ResourceCache::kSyncFlag))
        env().loop().post([this] { startSynchronous(); });
}

// The position comes from the "location" setting ("latitude,longitude"); without one
// the position request fails and the check is sent with "0" and "0".
void UpdateThreads::locate() {
    env().loop().post([this, cycle = cycle_] {
        if (cycle != cycle_ || !cycleRunning_)
            return;
        const std::string setting = env().settings().get("location");
        double lat = 0, lon = 0;
        char comma = 0;
        // The spaces in the format let whitespace surround the comma. For example, "31.2, 121.5"
        // reads lat 31.2 and lon 121.5, which "%lf" prints as "31.200000" and "121.500000".
        if (std::sscanf(setting.c_str(), "%lf %c %lf", &lat, &comma, &lon) == 3 && comma == ',') {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%lf", lon);
            longitude = buf;
            std::snprintf(buf, sizeof buf, "%lf", lat);
            latitude = buf;
        } else {
            longitude = "0";
            latitude = "0";
        }
        sendCheck();
    });
}

void UpdateThreads::sendCheck() {
    // An unusable service address is the user's to mend: said with where it came from.
    if (serviceBase_.empty()) {
        if (std::string problem = env().settings().serviceHostProblem(); !problem.empty()) {
            printLog("请求更新接口连接错误[" + problem + "]。。。\n");
            lastError_ = problem;
            endCycle(Outcome::RequestFailed);
            return;
        }
    }
    // The same identifier is sent as both "imei" and "imsi".
    const std::string id = MorvaneQRAPP::guid();
    nlohmann::json body = {{"imei", id},
                           {"imsi", id},
                           {"device", MorvaneQRAPP::platform()},
                           {"revelotion", MorvaneQRAPP::resolution()},
                           {"os", "iphone"},
                           {"osv", MorvaneQRAPP::systemVersion()},
                           {"softwareversion", MorvaneQRAPP::appVersion()},
                           {"channelId", MorvaneQRAPP::channel()},
                           {"lat", latitude},
                           {"lon", longitude},
                           {"mobileVer", ResourceCache::localVersion()}};
    const TransferLimits limits = TransferLimits::fromSettings();
    env().http().send(jsonPost(kCheckPath, body.dump(), limits.checkDeadlineMs, limits.checkReplyBytes),
                      [this, cycle = cycle_](HttpResponse r) {
                          // A reply that arrives after the cycle ended or was replaced is
                          // discarded.
                          if (cycle == cycle_ && cycleRunning_)
                              checkAnswered(r);
                      });
}

void UpdateThreads::checkAnswered(const HttpResponse& response) {
    if (!response.ok()) {
        printLog("请求更新接口连接错误[" + failureText(response) + "]。。。\n");
        lastError_ = failureText(response);
        endCycle(Outcome::RequestFailed);
        return;
    }
    // The reply's leading integer is the version; a reply without one (an empty body, a
    // page of HTML, garbage) is no answer at all, not version 0.
    auto version = Regex::firstMatch("^\\s*([+-]?[0-9]{1,9})", response.body, false);
    if (!version) {
        lastError_ = "the version check's reply is not a version number: \"" + response.body.substr(0, 80) + "\"";
        printLog("请求更新接口连接错误[" + lastError_ + "]。。。\n");
        endCycle(Outcome::BadReply);
        return;
    }
    _remoteVer = int(std::strtol(version->groups[1].c_str(), nullptr, 10));
    _localVer = ResourceCache::localVersion();
    // Only a strictly newer remote version fetches changes; an equal or older one ends the cycle
    // as up to date.
    if (_localVer < _remoteVer)
        sendChangeRequest();
    else
        endCycle(Outcome::UpToDate);
}

void UpdateThreads::sendChangeRequest() {
    // The request describes the rules and resource records of the cache in use (mainExt), while
    // the answer is later imported into the spare cache.
    nlohmann::json body = {{"device", MorvaneQRAPP::platform()},
                           {"scantype", RegularContent::findRegularContentALL(mainExt)},
                           {"baseres", BaseSrcManager::findAllforUpdate(mainExt)}};
    const TransferLimits limits = TransferLimits::fromSettings();
    HttpRequest request = jsonPost(kChangesPath, body.dump(), limits.changeSetDeadlineMs, limits.changeSetBytes);
    printLog("请求更新接口From 数据库表后缀＝ " + mainExt + "\n url = " + request.url + "\n");
    env().http().send(std::move(request), [this, cycle = cycle_](HttpResponse r) {
        if (cycle == cycle_ && cycleRunning_)
            changesAnswered(r);
    });
}

void UpdateThreads::changesAnswered(const HttpResponse& response) {
    if (!response.ok()) {
        printLog("请求更新接口连接错误[" + failureText(response) + "]。。。\n");
        lastError_ = failureText(response);
        endCycle(Outcome::RequestFailed);
        return;
    }
    std::string why;
    auto set = ChangeSet::parse(response.body, &why);
    if (!set) {
        printLog("server update data error = " + response.body.substr(0, 1000) + "\n");
        lastError_ = "the change set is not the expected JSON: " + why;
        endCycle(Outcome::BadReply);
        return;
    }
    // A set holding only child patterns or replacements also counts as no update data.
    if (set->baseResList.empty() && set->regularContentList.empty()) {
        printLog("no update data = " + response.body + "\n");
        endCycle(Outcome::NoUpdateData);
        return;
    }
    changes_.rules = int(set->regularContentList.size());
    changes_.childPatterns = int(set->childRegexList.size());
    changes_.replacements = int(set->insteadRegularList.size());
    waitBeginUpdateCache(response.body);
}

void UpdateThreads::waitBeginUpdateCache(const std::string& text) {
    if (!cycleRunning_)
        return; // cancelled while it waited
    // The import proceeds only once copyFileFinish has marked the spare cache in sync. Otherwise
    // it polls every kWaitMs; polls from an older cycle stop at the cycle check, and a cancelled
    // cycle stops at the cycleRunning_ check.
    if (env().preferences().getBool(ResourceCache::kSyncFlag)) {
        printLog("开始更新。。。。。\n");
        beginUpdateCache(text);
    } else {
        printLog("等待同步操作完成中。。。。。\n");
        env().loop().postDelayed(kWaitMs, [this, text, cycle = cycle_] {
            if (cycle == cycle_)
                waitBeginUpdateCache(text);
        });
    }
}

void UpdateThreads::beginUpdateCache(const std::string& text) {
    action_ = UpdateAction::updateActTo(secExt);
    if (!action_) {
        printLog("更新错误。。。。。\n");
        lastError_ = "the spare cache \"" + secExt + "\" is the cache in use";
        endCycle(Outcome::ImportFailed);
        return;
    }
    action_->setJsonString(text);
    action_->setDelegate(this);
    action_->setDownloadObserver(downloadObserver_);
    action_->setCancelToken(cancelled_);
    action_->handleResults();
    changes_.slowPatterns = action_->slowPatternIds();
    // The change set text stays in the preferences until the next completed copy clears it in
    // copyFileFinish.
    env().preferences().set(ResourceCache::kSyncData, text);
}

void UpdateThreads::cancel() {
    if (!cycleRunning_)
        return;
    printLog("更新已取消。。。。。\n");
    *cancelled_ = true; // requests and downloads under way end now
    if (action_) {
        action_->setDelegate(nullptr); // its outcome, when it comes, switches nothing
        action_.reset();
    }
    // An error recorded earlier in the cycle is kept rather than overwritten.
    if (lastError_.empty())
        lastError_ = "stopped before the switch; the caches in use are unchanged";
    endCycle(Outcome::Cancelled);
}

void UpdateThreads::updateCacheFinish() {
    printLog("更新完成,准备切换。。。。。\n");
    // One write: a process that ends here leaves either the old or the new pair. A switch
    // that cannot be stored is not made, in memory either: the cache in use stays.
    if (!env().preferences().setAllOrNone({{ResourceCache::kAppVersionKey, kAppVersion},
                                           {ResourceCache::kMainExt, secExt},
                                           {ResourceCache::kSecondExt, mainExt},
                                           {ResourceCache::kSyncFlag, false}})) {
        lastError_ = "the switch could not be stored: the preferences cannot be written";
        updateCacheError();
        return;
    }
    // Stored after the switch: a version file that cannot be written only makes the next
    // cycle fetch the same changes again.
    if (!ResourceCache::setLocalVersion(_remoteVer))
        printLog("the rule-set version file could not be written\n");
    // After the swap, mainExt names the cache just imported and secExt the former main cache.
    readExtensions();
    printLog("切换完成，现在主目录是 " + ResourceCache::wap(mainExt).string() + "。。。。。\n");
    if (action_) {
        changes_.stored = action_->sCount();
        changes_.failed = action_->fCount();
        // Skipped is total minus started requests. For example, with 10 listed resources and 7
        // requested, 3 count as skipped: those already current and those refused a place before
        // any request.
        changes_.skipped = action_->total() - action_->uCount();
    }
    action_.reset();
    RuleLists::shared().reload();
    if (delegate_)
        delegate_->updateThreadsSuccess();
    endCycle(Outcome::Switched);
    // The new spare cache is the former main one, which lacks this update, and the switch cleared
    // the sync flag, so a copy starts at once.
    startSynchronous();
}

void UpdateThreads::updateCacheError() {
    printLog("更新错误。。。。。\n");
    if (action_) {
        changes_.stored = action_->sCount();
        changes_.failed = action_->fCount();
        changes_.skipped = action_->total() - action_->uCount();
    }
    action_.reset();
    endCycle(Outcome::ImportFailed);
}

void UpdateThreads::startSynchronous() {
    // Any pending retry is dropped so that only one copy timer can exist.
    if (retryTimer_) {
        env().loop().cancel(retryTimer_);
        retryTimer_ = 0;
    }
    // A copy already under way continues and no second one starts.
    if (copyRunning_)
        return;
    printLog("开始同步。。。。。\n");
    readExtensions();
    copy_ = CopyFileTool::copyObjectFromMainCache(mainExt, secExt);
    if (!copy_) {
        copyFileError();
        return;
    }
    copyRunning_ = true;
    copy_->setDelegate(this);
    copy_->beginCopy();
}

void UpdateThreads::copyFileFinish() {
    printLog("同步完成。。。。。\n");
    copyRunning_ = false;
    copy_.reset();
    // Setting the flag lets a waiting import go ahead at its next poll.
    env().preferences().setMany({{ResourceCache::kSyncFlag, true}, {ResourceCache::kSyncData, ""}});
}

void UpdateThreads::copyFileError() {
    printLog("同步错误,一会儿再重新同步。。。。。\n");
    copyRunning_ = false;
    copy_.reset();
    // The copy is retried every kCopyRetryMs until it succeeds; a call to startSynchronous in
    // between cancels this timer.
    retryTimer_ = env().loop().postDelayed(kCopyRetryMs, [this] {
        retryTimer_ = 0;
        startSynchronous();
    });
}

void UpdateThreads::endCycle(Outcome outcome) {
    // Requests still outstanding are not stopped here. Their callbacks see cycleRunning_ false and
    // return, and a copy in progress is unaffected.
    outcome_ = outcome;
    cycleRunning_ = false;
}

} // namespace morvane
