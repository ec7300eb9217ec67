#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

// The two resource caches: their user-defaults keys, their folders below the documents
// directory ("wap" + extension, with the page root "wap_res"), the place of one resource
// file, and the version file of the rule set in use.
class ResourceCache {
public:
    static constexpr const char* kMainExt = "mainext";
    static constexpr const char* kSecondExt = "secondext";
    static constexpr const char* kSyncFlag = "syncFlag";
    static constexpr const char* kSyncData = "syncdata";
    static constexpr const char* kAppVersionKey = "appversion";
    static constexpr const char* kVersionFile = "VersionNO.plist";

    // D/"wap" + ext.
    static std::filesystem::path wap(const std::string& ext);
    // D/"wap" + ext/"wap_res", what "$wap$" points to.
    static std::filesystem::path resourceRoot(const std::string& ext);

    // The folder of a resource type below `wap` (`wap` itself for an empty type), or
    // nothing when the type would leave it (absolute, "..", a link pointing out).
    static std::optional<std::filesystem::path> typeFolder(const std::filesystem::path& wap, const std::string& type);
    // The file of a resource below `wap`, or nothing when type or file name would leave it.
    static std::optional<std::filesystem::path> resourceFile(const std::filesystem::path& wap, const std::string& type,
                                                             const std::string& fileName);

    // Writes a cache file through a temporary file and a rename, so a reader (or a client
    // started after a crash) sees the old file or the new one, never half of one. Cache
    // files can always be fetched again, so they are not flushed to the disk one by one.
    static bool writeFile(const std::filesystem::path& path, const std::string& bytes);

    // The launch decision: an install is needed unless a saved "appversion" equals the
    // client version, a "mainext" is stored and that cache's page folder exists. The
    // shared database is checked (and made again when damaged) on the way.
    static bool isInstallNeeded();

    // The rule-set version of the cache in use: the "version" of D/VersionNO.plist, which
    // is first copied from the package when missing. 0 when neither can be read.
    static int localVersion();
    static bool setLocalVersion(int version);
    static std::filesystem::path versionFile();
};

} // namespace morvane
