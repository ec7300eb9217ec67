#pragma once
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "update/BaseSrcManager.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

class ResourceCopyDelegate {
public:
    virtual ~ResourceCopyDelegate() = default;
    // The share of the work done, 0..1, every 0.1 s while the install runs.
    virtual void changeProgress(double ratio) = 0;
    virtual void resourceCopyFinish() = 0;
};

// The first-run install: fills a cache from the seed data in the package. One database
// task (its own connection, one transaction) recreates the message table with the welcome
// message and the rule and index tables of the cache; one task per seed file and per shop
// file copies it into the cache folder. The tasks run together on the background pool;
// "appversion" is saved last, on the run loop, so an install cut short runs again.
class ResourceCopy : public std::enable_shared_from_this<ResourceCopy> {
public:
    // A job for `ext` (nothing for an extension that is not the client's own). Resets the
    // cache keys ("mainext" = ext, "secondext", "syncFlag", "syncdata") and creates the
    // cache folders.
    static std::shared_ptr<ResourceCopy> copyToCache(const std::string& ext, ResourceCopyDelegate* delegate);

    // The whole install at launch: the job for "" with the seed lists, the shop list,
    // rule and replacement; started; the version file removed and "scan_type" set to 4.
    static std::shared_ptr<ResourceCopy> install(ResourceCopyDelegate* delegate);

    void setShopResList(nlohmann::json list) { shopResList = std::move(list); }
    void addRegularContent(RegularContent rule) { RegularContentRes.push_back(std::move(rule)); }
    void addInsteadRegular(InsteadRegular replacement) { InsteadRegularRes.push_back(std::move(replacement)); }
    void beginCopy();

    enum class Copied : int; // how copying one package file ended
    bool finished() const { return finish_; }
    // Whether every part of the install was stored (a seed file missing from the package
    // does not count against it). An install that fails leaves "appversion" unsaved, so
    // the next launch installs again; `error` says what failed first.
    bool succeeded() const { return failures_ == 0; }
    std::string error() const;
    double ratio() const;

    std::string mExt;
    std::filesystem::path wap;
    std::vector<BaseSrcManager> BaseSrcRes;
    std::vector<RegularContent> RegularContentRes;
    std::vector<ChildRegex> ChildRegexRes;
    std::vector<InsteadRegular> InsteadRegularRes;
    nlohmann::json shopResList = nlohmann::json::object();

private:
    void databaseTask();
    void copySeedFile(const BaseSrcManager& row);
    void copyShopFile(const nlohmann::json& entry);
    void taskDone();
    void tick();
    void done();
    void failed(const std::string& what);
    void copied(const std::string& what, Copied outcome);

    ResourceCopyDelegate* delegate_ = nullptr;
    // Whether the install replaces the Message table: after an upgrade from another
    // version, not on a first run or the retry of an install that failed.
    bool replaceMessages_ = false;
    std::vector<nlohmann::json> shopEntries_;
    std::atomic<int> _num{0};
    int _totalnum = 0;
    std::atomic<int> remaining_{0};
    bool finish_ = false;
    std::atomic<int> failures_{0};
    mutable std::mutex errorMutex_;
    std::string error_;
};

} // namespace morvane
