#pragma once
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "update/CopyFileTool.h"
#include "update/UpdateAction.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class UpdateThreadsDelegate {
public:
    virtual ~UpdateThreadsDelegate() = default;
    virtual void updateThreadsSuccess() = 0;
};

// The update worker, on the run loop: once per entry into the client it asks the
// service whether a newer rule set exists, imports the change set into the spare cache,
// switches the caches ("mainext" and "secondext" change together in one write), reloads
// the rule lists, and then brings the new spare cache level with the new main one.
// The cache in use is never written.
class UpdateThreads : public UpdateActionDelegate, public CopyFileToolDelegate {
public:
    static UpdateThreads& shared();

    // How the last cycle ended. A reply that is not what the request expects (a version
    // check without a leading number, a change set that is not the change-set JSON) is
    // a bad reply; a cycle stopped by cancel() is cancelled, before any switch.
    enum class Outcome { None, UpToDate, NoUpdateData, BadReply, RequestFailed, ImportFailed, Switched, Cancelled };
    // "up-to-date", "no-update-data", "bad-reply", "request-failed", "import-failed",
    // "switched", "cancelled", or "unfinished" for a cycle that has not ended.
    static const char* outcomeName(Outcome outcome);
    // Whether the cycle ended as it should: up to date, nothing to update, or switched.
    static bool succeeded(Outcome outcome);

    void setDelegate(UpdateThreadsDelegate* delegate) { delegate_ = delegate; }
    UpdateThreadsDelegate* delegate() const { return delegate_; }
    // Told of every finished download of an import (address, stored, finished, started).
    void setDownloadObserver(std::function<void(const std::string&, bool, int, int)> observer) {
        downloadObserver_ = std::move(observer);
    }

    // Starts a cycle; a cycle already under way is left to finish.
    void run();
    // Stops the cycle under way before it switches: its requests and import are left to
    // end unheard, the caches in use stay as they are, and the cycle ends Cancelled. A
    // cycle that has switched already has ended; the copy that follows it goes on.
    void cancel();
    // The service the requests of the next cycles go to, instead of the one in the
    // settings ("" returns to the settings).
    void setServiceBase(std::string base) { serviceBase_ = std::move(base); }
    std::string serviceBase() const;
    // Whether a cycle or a cache copy is still working (a copy waiting for its retry is not).
    bool busy() const { return cycleRunning_ || copyRunning_; }
    bool cycleRunning() const { return cycleRunning_; }
    bool copyRunning() const { return copyRunning_; }
    bool copyRetryPending() const { return retryTimer_ != 0; }

    Outcome lastOutcome() const { return outcome_; }
    int remoteVersion() const { return _remoteVer; }
    int localVersion() const { return _localVer; }
    const std::string& lastError() const { return lastError_; }
    // What the last import changed: rules, child patterns, replacements, files stored, failed.
    struct Changes {
        int rules = 0, childPatterns = 0, replacements = 0, stored = 0, failed = 0, skipped = 0;
        std::vector<std::string> slowPatterns; // ids whose patterns backtrack without bound
    };
    const Changes& lastChanges() const { return changes_; }

    std::string mainExt, secExt;
    std::string longitude, latitude;

    // UpdateActionDelegate
    void updateCacheFinish() override;
    void updateCacheError() override;
    void printLog(const std::string& text) override;
    // CopyFileToolDelegate
    void copyFileFinish() override;
    void copyFileError() override;
    void startSynchronous();

private:
    void readExtensions();
    void locate();
    void sendCheck();
    void checkAnswered(const HttpResponse& response);
    void sendChangeRequest();
    void changesAnswered(const HttpResponse& response);
    void waitBeginUpdateCache(const std::string& text);
    void beginUpdateCache(const std::string& text);
    void endCycle(Outcome outcome);
    HttpRequest jsonPost(const std::string& path, const std::string& body, int timeoutMs, int64_t maxReplyBytes) const;

    UpdateThreadsDelegate* delegate_ = nullptr;
    std::function<void(const std::string&, bool, int, int)> downloadObserver_;
    std::shared_ptr<UpdateAction> action_;
    std::shared_ptr<CopyFileTool> copy_;
    int _remoteVer = 0;
    int _localVer = 0;
    bool cycleRunning_ = false;
    bool copyRunning_ = false;
    RunLoop::TimerId retryTimer_ = 0;
    Outcome outcome_ = Outcome::None;
    int cycle_ = 0; // the current cycle; answers to an earlier one are not heard
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false); // of the cycle
    std::string serviceBase_;
    std::string lastError_;
    Changes changes_;
};

} // namespace morvane
