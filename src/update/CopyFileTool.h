#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace morvane {

class CopyFileToolDelegate {
public:
    virtual ~CopyFileToolDelegate() = default;
    virtual void copyFileFinish() = 0;
    virtual void copyFileError() = 0;
};

// File helpers of the caches, and the job that brings the spare cache level with the
// main one after a switch: it re-applies the last change set ("syncdata") when there is
// one, and copies the whole main cache otherwise. The job runs on the background pool
// and reports once on the run loop.
class CopyFileTool : public std::enable_shared_from_this<CopyFileTool> {
public:
    // Creates one folder (not its parents); true when it exists afterwards.
    static bool createFolder(const std::string& path);
    // Copies `source` into the folder `toPath` as fileName.fileType, replacing a file of
    // that name; false when the source is missing or the copy fails.
    static bool copyFileFromRes(const std::string& source, const std::string& toPath, const std::string& fileName,
                                const std::string& fileType);

    // A copy from the main to the spare cache; nothing when the two extensions are the
    // same or not the client's own. Creates the spare folder.
    static std::shared_ptr<CopyFileTool> copyObjectFromMainCache(const std::string& mainExt, const std::string& secExt);
    void setDelegate(CopyFileToolDelegate* delegate) { delegate_ = delegate; }
    void beginCopy();

    bool copySuccess() const { return copySuccess_; }

    // The two kinds of work, run on the calling thread (the job runs one of them).
    void wholeCopy();
    void reapply(const std::string& changeSet);

private:
    void check();
    std::string mExt_, secExt_;
    std::filesystem::path wap_, wapSec_;
    std::atomic<bool> copySuccess_{true};
    std::atomic<int> threads_{0};
    CopyFileToolDelegate* delegate_ = nullptr;
};

} // namespace morvane
