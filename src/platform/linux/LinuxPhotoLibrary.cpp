/*
 * Saves PNG pictures into album folders under a pictures folder taken from the setting, the
 * environment or user-dirs.dirs, with ~/Pictures last. savePicture claims the first free IMG_
 * number by exclusive creation and removes a partly written file when writing fails. saveImage
 * saves at once and posts the result to the run loop when an Environment exists. Errors meaning
 * the folder may not be written become kAccessDenied; the others become -1.
 */
#include "platform/linux/LinuxPhotoLibrary.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Regex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane {

std::shared_ptr<PhotoLibrary> makePhotoLibrary() {
    return std::make_shared<LinuxPhotoLibrary>();
}

fs::path LinuxPhotoLibrary::picturesFolder() {
    // The setting is read only when an Environment exists, so picturesFolder also works outside
    // one.
    if (Environment::hasCurrent()) {
        if (std::string dir = env().settings().get("picturesDir"); !dir.empty())
            return dir;
    }
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg)
        return xdg;
    const char* homeVar = std::getenv("HOME");
    const fs::path home = homeVar && *homeVar ? homeVar : ".";
    if (auto dir = userDirsPictures(home); !dir.empty())
        return dir;
    return home / "Pictures";
}

// The desktop's own choice: XDG_PICTURES_DIR="$HOME/..." in user-dirs.dirs.
fs::path LinuxPhotoLibrary::userDirsPictures(const fs::path& home) {
    const char* configVar = std::getenv("XDG_CONFIG_HOME");
    const fs::path config = configVar && *configVar ? fs::path(configVar) : home / ".config";
    auto file = readFile(config / "user-dirs.dirs");
    if (!file)
        return {};
    // Multiline mode lets ^ match at each line. The group takes the quoted value, so
    // XDG_PICTURES_DIR="$HOME/Photos" gives $HOME/Photos.
    auto m = Regex::firstMatch(R"re((?m)^\s*XDG_PICTURES_DIR\s*=\s*"([^"]*)")re", *file, false);
    if (!m || m->groups[1].empty())
        return {};
    std::string value = m->groups[1];
    // "$HOME/Photos" becomes the home path followed by "/Photos"; the 5 skips the literal $HOME.
    if (value.rfind("$HOME", 0) == 0)
        return home.string() + value.substr(5);
    if (value.front() != '/')
        return {}; // only absolute paths and $HOME-relative ones are valid there
    return value;
}

static int errorCode(int err) {
    // A folder the user may not write to is the desktop's form of a denied library.
    return (err == EACCES || err == EPERM || err == EROFS) ? PhotoLibrary::kAccessDenied : -1;
}

int LinuxPhotoLibrary::savePicture(const std::string& pngBytes, const std::string& album) {
    const fs::path root = picturesFolder();
    std::error_code ec;
    fs::create_directories(root, ec);
    // An album that confinedPath refuses gives -1 before any album folder is made.
    auto folder = confinedPath(root, album);
    if (!folder)
        return -1;
    fs::create_directories(*folder, ec);
    if (ec)
        return errorCode(ec.value());

    // The first free number; O_EXCL keeps two saves at once from sharing a name.
    for (int n = 1; n < 1000000; ++n) {
        char name[32];
        // %04d pads to at least four digits, so names run IMG_0001.png to IMG_9999.png and then
        // IMG_10000.png. After 999999 taken names the save gives up with -1.
        std::snprintf(name, sizeof name, "IMG_%04d.png", n);
        const fs::path file = *folder / name;
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errorCode(errno);
        }
        size_t off = 0;
        // write may store fewer bytes than asked, so writing resumes from off until every byte is
        // written.
        while (off < pngBytes.size()) {
            ssize_t w = ::write(fd, pngBytes.data() + off, pngBytes.size() - off);
            if (w <= 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(file.c_str());
                return errorCode(err);
            }
            off += size_t(w);
        }
        if (::close(fd) != 0) {
            const int err = errno;
            ::unlink(file.c_str());
            return errorCode(err);
        }
        return 0;
    }
    return -1;
}

void LinuxPhotoLibrary::saveImage(const std::string& pngBytes, const std::string& album,
                                  std::function<void(int)> done) {
    const int result = savePicture(pngBytes, album);
    if (!done)
        return;
    // Posting keeps the callback asynchronous inside an environment even though the save itself
    // has already finished.
    if (Environment::hasCurrent())
        env().loop().post([done = std::move(done), result] { done(result); });
    else
        done(result);
}

} // namespace morvane
