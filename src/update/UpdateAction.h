#pragma once
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "update/BaseSrcManager.h"
#include "update/ChangeSet.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

class UpdateActionDelegate {
public:
    virtual ~UpdateActionDelegate() = default;
    virtual void updateCacheFinish() = 0;
    virtual void updateCacheError() = 0;
    virtual void printLog(const std::string& text) = 0;
};

// One import of a change set into the spare cache: the rule lists are written first
// (child patterns, replacements, then rules only when both succeeded), then every
// resource that the spare cache lacks, or holds in an older version, is downloaded,
// all at once, and stored (archives unpacked). The outcome goes to the delegate once
// every download has finished. The main cache is never touched.
class UpdateAction : public std::enable_shared_from_this<UpdateAction> {
public:
    // An import into the spare cache `secExt`; nothing for an extension that is not the
    // client's own or that names the cache in use.
    static std::shared_ptr<UpdateAction> updateActTo(const std::string& secExt);

    void setJsonString(std::string text) { _jsonString = std::move(text); }
    void setDelegate(UpdateActionDelegate* delegate) { delegate_ = delegate; }
    // Downloads end at once when the token turns true (the update was given up).
    void setCancelToken(std::shared_ptr<const std::atomic<bool>> token) { cancelled_ = std::move(token); }
    // Told of every finished download (address, stored, finished so far, started).
    void setDownloadObserver(std::function<void(const std::string&, bool, int, int)> observer) {
        observer_ = std::move(observer);
    }
    void handleResults();

    // The list imports, each in one transaction on the shared connection; every item is
    // written even after a failure; true when every write succeeded (an empty list too).
    static bool upDateRegularContentList(const std::vector<RegularContent>& list, const std::string& secExt);
    static bool upDateChildRegexList(const std::vector<ChildRegex>& list, const std::string& secExt);
    static bool upDateInsteadRegularList(const std::vector<InsteadRegular>& list, const std::string& secExt);

    // The identifiers of the rules and child patterns of a change set whose patterns
    // backtrack without bound (Regex::isSlow).
    static std::vector<std::string> slowPatterns(const ChangeSet& set);
    // Those of the change set this import handled.
    const std::vector<std::string>& slowPatternIds() const { return slowPatterns_; }

    int sCount() const { return sCount_; }
    int fCount() const { return fCount_; }
    int uCount() const { return uCount_; }
    int total() const { return total_; }
    bool regSuccess() const { return _regSuccess; }
    bool srcSuccess() const { return _srcSuccess; }

private:
    struct Stored {
        size_t index;
        std::string place;
    };
    void startDownloads();
    void downloadFinished(size_t tag, const struct HttpResponse& response);
    void waitDownloadFinish();
    void writeIndex();
    void log(const std::string& text);

    std::string _secExt;
    std::filesystem::path _secWap;
    std::string _jsonString;
    std::optional<ChangeSet> _resultsDic;
    std::vector<BaseSrcManager> _baseSrcArr;
    std::vector<ChangeSetResource> _resultsArr;
    std::vector<Stored> stored_; // files written, their index rows still to write
    struct Place {
        std::filesystem::path folder, place, received; // type folder, file, reply file
    };
    std::vector<Place> places_; // by download tag
    std::vector<std::string> slowPatterns_;
    std::shared_ptr<const std::atomic<bool>> cancelled_;
    bool _regSuccess = true;
    bool _srcSuccess = true;
    int _downReqTimes = 0;
    bool waiting_ = false; // the import waits for its downloads; cleared once it reported
    std::mutex lock_;
    int sCount_ = 0, fCount_ = 0, uCount_ = 0, total_ = 0, finished_ = 0;
    UpdateActionDelegate* delegate_ = nullptr;
    std::function<void(const std::string&, bool, int, int)> observer_;
};

} // namespace morvane
