/*
 * Locates the two resource caches below the documents directory, keeps a resource's type and file
 * name inside its cache folder, and writes cache files through a temporary file and a rename. It
 * also makes the launch decision (saved client version, stored main extension, an existing page
 * folder) and reads and writes the rule-set version in VersionNO.plist, seeding that file from the
 * package when it is missing.
 */
#include "update/ResourceCache.h"

#include "platform/DiskFault.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/PropertyList.h"
#include "services/ClientVersion.h"
#include "store/DB.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane {

fs::path ResourceCache::wap(const std::string& ext) {
    return env().paths().documents / ("wap" + ext);
}

fs::path ResourceCache::resourceRoot(const std::string& ext) {
    return wap(ext) / "wap_res";
}

// An empty type maps to `wap` itself; any other type is checked by confinedPath against `wap`.
std::optional<fs::path> ResourceCache::typeFolder(const fs::path& wap, const std::string& type) {
    if (type.empty())
        return wap;
    return confinedPath(wap, type);
}

std::optional<fs::path> ResourceCache::resourceFile(const fs::path& wap, const std::string& type,
                                                    const std::string& fileName) {
    auto folder = typeFolder(wap, type);
    if (!folder)
        return std::nullopt;
    return confinedPath(*folder, fileName);
}

bool ResourceCache::writeFile(const fs::path& path, const std::string& bytes) {
    if (DiskFault::full())
        return false;
    // The process id plus a shared counter give each write its own temporary name, for example
    // "a.html.part1234-7", so pool threads writing the same file never share one.
    static std::atomic<unsigned> counter{0};
    fs::path tmp = path;
    tmp += ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        // A write error only shows in the stream state after close; the temporary file is then
        // removed so no ".part" file is left behind.
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    // rename replaces `path` in one step; when it fails, the old file stays and the temporary one
    // is removed.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool ResourceCache::isInstallNeeded() {
    // The shared database is checked first: a damaged one is made again from its template
    // and loses the version key, so the install below puts its rules and messages back.
    DB::open();
    auto& prefs = env().preferences();
    auto saved = prefs.get(kAppVersionKey);
    // A missing value, a non-string value or another version (for example after an upgrade) all
    // mean an install.
    if (!saved || !saved->is_string() || saved->get<std::string>() != kAppVersion)
        return true;
    if (!prefs.contains(kMainExt))
        return true;
    // The pages of the cache in use are gone (the folder was deleted): installed again.
    std::error_code ec;
    // With the error_code form, a folder that cannot be examined counts as missing, so an install
    // is needed.
    return !fs::is_directory(resourceRoot(prefs.getString(kMainExt)), ec);
}

fs::path ResourceCache::versionFile() {
    return env().paths().documents / kVersionFile;
}

int ResourceCache::localVersion() {
    const fs::path file = versionFile();
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        auto seed = readFile(env().paths().resource(kVersionFile));
        // When the package has no version file or the copy fails, the result is 0 and the next
        // call tries the copy again.
        if (!seed || !writeFileAtomic(file, *seed))
            return 0;
    }
    auto plist = readPropertyList(file);
    if (!plist || !plist->is_object() || !plist->contains("version"))
        return 0;
    const auto& v = (*plist)["version"];
    // The version may be stored as a number or as text; atoi reads leading digits, so "12a" gives
    // 12 and "abc" gives 0.
    if (v.is_number())
        return v.get<int>();
    if (v.is_string())
        return std::atoi(v.get<std::string>().c_str());
    return 0;
}

bool ResourceCache::setLocalVersion(int version) {
    nlohmann::json plist = nlohmann::json::object();
    // Other keys of an existing plist are kept; only "version" is replaced.
    if (auto old = readPropertyList(versionFile()); old && old->is_object())
        plist = *old;
    plist["version"] = version;
    return writePropertyList(versionFile(), plist);
}

} // namespace morvane
