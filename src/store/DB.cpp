/*
 * Keeps the connections of one client environment in a Connections service. The shared, template
 * and per-user databases are opened lazily under its mutex and cached until closed. Before the
 * shared file is first used in a run it goes through soundDatabaseFile, which copies a missing
 * file from the template and moves a damaged one aside before copying again. A rebuild removes the
 * install version key so the next launch installs again.
 */
#include "store/DB.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "store/ScanSearch.h"

#include <mutex>

namespace fs = std::filesystem;

namespace morvane {

namespace {
// The connections of one client environment.
struct Connections {
    std::mutex mutex;
    std::mutex checkMutex; // taken inside `mutex` when both are needed, never the other way
    std::shared_ptr<Database> shared, resource, user;
    bool sharedChecked = false; // the shared file was checked in this run
};
Connections& connections() {
    return env().service<Connections>();
}
// The install's version key: without it the launch decision installs again.
constexpr const char* kInstallVersionKey = "appversion";
} // namespace

bool copyTemplateIfMissing(const fs::path& templ, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(target, ec))
        return true;
    // The target's folder is not created. A missing folder fails the copy, and soundDatabaseFile
    // then reports the file Unusable.
    if (!fs::is_directory(target.parent_path(), ec))
        return false;
    auto bytes = readFile(templ);
    return bytes && writeFileAtomic(target, *bytes, 0644);
}

StoreFile soundDatabaseFile(const fs::path& templ, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(target, ec))
        return copyTemplateIfMissing(templ, target) ? StoreFile::Sound : StoreFile::Unusable;
    auto db = Database::open(target);
    if (!db)
        return StoreFile::Unusable; // not openable (its folder, its rights): nothing to say of the file
    const std::string why = db->damage();
    db.reset();
    if (why.empty())
        return StoreFile::Sound;
    auto aside = moveAside(target);
    // When the damaged file cannot be moved aside, it stays in place and is reported Unusable, so
    // no template copy overwrites it.
    if (!aside) {
        Logger::warn("the database " + target.string() + " is damaged (" + why + ") and could not be moved aside");
        return StoreFile::Unusable;
    }
    const bool made = copyTemplateIfMissing(templ, target);
    Logger::warn("the database " + target.string() + " is damaged (" + why + "); it was moved to " + aside->string() +
                 (made ? " and made again from its template" : " but a new one could not be made"));
    return made ? StoreFile::Rebuilt : StoreFile::Unusable;
}

std::optional<fs::path> DB::DBPathForDocument() {
    const Paths& paths = env().paths();
    fs::path path = paths.documents / kFileName;
    auto& c = connections();
    // checkMutex alone guards sharedChecked, so two first callers cannot both run the check.
    // open() calls this while holding mutex, which keeps the lock order stated above.
    std::lock_guard lock(c.checkMutex);
    if (c.sharedChecked)
        return copyTemplateIfMissing(paths.resource(kFileName), path) ? std::optional<fs::path>(path) : std::nullopt;
    const StoreFile state = soundDatabaseFile(paths.resource(kFileName), path);
    // An Unusable result leaves sharedChecked false, so the next call checks again.
    if (state == StoreFile::Unusable)
        return std::nullopt;
    c.sharedChecked = true;
    // The template holds only the seed rules: the install that follows puts back the rest.
    if (state == StoreFile::Rebuilt)
        env().preferences().remove(kInstallVersionKey);
    return path;
}

std::shared_ptr<Database> DB::openOr(Database* given) {
    if (given)
        return std::shared_ptr<Database>(std::shared_ptr<Database>(), given);
    return open();
}

std::shared_ptr<Database> DB::open() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    if (!c.shared) {
        auto path = DBPathForDocument();
        // If the path or the open fails, c.shared stays null and the next open() tries again.
        if (path)
            c.shared = Database::open(*path);
        if (c.shared)
            ScanSearch::ensureIndexes(*c.shared);
    }
    return c.shared;
}

void DB::close() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    c.shared.reset();
}

std::shared_ptr<Database> DB::openForRes() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    if (!c.resource) {
        fs::path path = env().paths().resource(kFileName);
        std::error_code ec;
        if (fs::exists(path, ec))
            c.resource = Database::open(path, true);
    }
    return c.resource;
}

void DB::closeForRes() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    c.resource.reset();
}

std::shared_ptr<Database> UserDB::open() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    if (!c.user) {
        const std::string userId = env().preferences().getString("UserID");
        // An empty UserID gives null without caching anything, so a later call made after login
        // opens that user's store.
        if (userId.empty())
            return nullptr;
        c.user = openFor(userId);
    }
    return c.user;
}

std::shared_ptr<Database> UserDB::openFor(const std::string& userId) {
    auto folder = confinedPath(env().paths().documents / "user", userId);
    // confinedPath gives nothing for an id that would not stay under documents/user, and then no
    // file is touched. Each call opens a new connection that is not cached.
    if (!folder)
        return nullptr;
    fs::path path = *folder / kFileName;
    if (soundDatabaseFile(env().paths().resource(kFileName), path) == StoreFile::Unusable)
        return nullptr;
    auto db = Database::open(path);
    if (db)
        ScanSearch::ensureIndexes(*db);
    return db;
}

void UserDB::close() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    c.user.reset();
}

} // namespace morvane
