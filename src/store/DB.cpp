#include "store/DB.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "store/ScanSearch.h"

#include <mutex>

namespace fs = std::filesystem;

namespace morvane {

namespace {
// The connections of one client environment.
struct Connections {
    std::mutex mutex;
    std::shared_ptr<Database> shared, resource, user;
};
Connections& connections() {
    return env().service<Connections>();
}
} // namespace

bool copyTemplateIfMissing(const fs::path& templ, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(target, ec))
        return true;
    if (!fs::is_directory(target.parent_path(), ec))
        return false;
    auto bytes = readFile(templ);
    return bytes && writeFileAtomic(target, *bytes, 0644);
}

std::optional<fs::path> DB::DBPathForDocument() {
    const Paths& paths = env().paths();
    fs::path path = paths.documents / kFileName;
    if (!copyTemplateIfMissing(paths.resource(kFileName), path))
        return std::nullopt;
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
        if (userId.empty())
            return nullptr;
        auto folder = confinedPath(env().paths().documents / "user", userId);
        if (!folder)
            return nullptr;
        fs::path path = *folder / kFileName;
        if (!copyTemplateIfMissing(env().paths().resource(kFileName), path))
            return nullptr;
        c.user = Database::open(path);
        if (c.user)
            ScanSearch::ensureIndexes(*c.user);
    }
    return c.user;
}

void UserDB::close() {
    auto& c = connections();
    std::lock_guard lock(c.mutex);
    c.user.reset();
}

} // namespace morvane
