#include "platform/linux/LinuxPhotoLibrary.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"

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
    if (Environment::hasCurrent()) {
        if (std::string dir = env().settings().get("picturesDir"); !dir.empty())
            return dir;
    }
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "Pictures";
}

static int errorCode(int err) {
    // A folder the user may not write to is the desktop's form of a denied library.
    return (err == EACCES || err == EPERM || err == EROFS) ? PhotoLibrary::kAccessDenied : -1;
}

int LinuxPhotoLibrary::savePicture(const std::string& pngBytes, const std::string& album) {
    const fs::path root = picturesFolder();
    std::error_code ec;
    fs::create_directories(root, ec);
    auto folder = confinedPath(root, album);
    if (!folder)
        return -1;
    fs::create_directories(*folder, ec);
    if (ec)
        return errorCode(ec.value());

    // The first free number; O_EXCL keeps two saves at once from sharing a name.
    for (int n = 1; n < 1000000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.png", n);
        const fs::path file = *folder / name;
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errorCode(errno);
        }
        size_t off = 0;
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
    if (Environment::hasCurrent())
        env().loop().post([done = std::move(done), result] { done(result); });
    else
        done(result);
}

} // namespace morvane
