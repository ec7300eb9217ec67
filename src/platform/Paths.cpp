/*
 * Works out the client's home and resources folders from environment variables, the executable's
 * location and the working directory. resolve combines a given home, or the default one, with the
 * default resources into a Paths, and ensure creates the documents folder.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane {

namespace {
// Treats an unset variable and an empty one alike, so exporting an empty value falls through to
// the next choice.
std::optional<std::string> envVar(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}
} // namespace

fs::path Paths::executableDir() {
    std::error_code ec;
    // /proc/self/exe names the running binary; when it cannot be read, the working directory
    // stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path Paths::defaultHome() {
    if (auto h = envVar("MORVANEQR_HOME"))
        return *h;
    if (auto x = envVar("XDG_DATA_HOME"))
        return fs::path(*x) / "morvaneqr";
    if (auto h = envVar("HOME"))
        return fs::path(*h) / ".local" / "share" / "morvaneqr";
    return fs::current_path() / ".morvaneqr";
}

fs::path Paths::defaultResources() {
    if (auto r = envVar("MORVANEQR_RESOURCES"))
        return *r;
    const fs::path dir = executableDir();
    std::error_code ec;
    // The first candidate holding settings.plist wins, so a build tree's resources come before an
    // installed copy; with none, the build-tree path is returned even if it does not exist.
    for (const fs::path& candidate :
         {dir / "resources", dir.parent_path() / "resources", dir.parent_path() / "share" / "morvaneqr"}) {
        if (fs::exists(candidate / "settings.plist", ec))
            return candidate;
    }
    return dir / "resources";
}

Paths Paths::at(const fs::path& home, const fs::path& resources) {
    Paths p;
    p.home = home;
    p.documents = home / "Documents";
    p.resources = resources;
    return p;
}

Paths Paths::resolve(const std::optional<std::string>& homeFlag) {
    fs::path home = homeFlag && !homeFlag->empty() ? fs::path(*homeFlag) : defaultHome();
    // Home is made absolute so a later change of working directory does not move it; resources are
    // not made absolute here.
    return at(fs::absolute(home), defaultResources());
}

bool Paths::ensure() const {
    std::error_code ec;
    // create_directories also makes home as the parent. Success is judged by whether documents is
    // a directory afterwards, so an existing folder counts as success.
    fs::create_directories(documents, ec);
    return fs::is_directory(documents, ec);
}

} // namespace morvane
