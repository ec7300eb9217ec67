/*
 * Reads and writes whole files, names temporary and set-aside files, and keeps relative paths
 * inside a base folder. writeFileAtomic writes to a temporarySibling, syncs it and renames it over
 * the target, failing at once while the simulated disk is full. moveAside renames a damaged file
 * to the first free timestamped name. confinedPath normalises a relative path and checks that its
 * resolved form still starts with the resolved base.
 */
#include "platform/FileUtil.h"

#include "platform/DiskFault.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane {

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    // Only a read error gives nothing; an empty file gives an empty string.
    if (in.bad())
        return std::nullopt;
    return out.str();
}

fs::path temporarySibling(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = path;
    // The pid and a per-process counter keep names apart, e.g. "a.db.tmp1234-0" then
    // "a.db.tmp1234-1".
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return tmp;
}

std::optional<fs::path> moveAside(const fs::path& path) {
    const std::string stem = path.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    // Tries "<stem>", then "<stem>-2" up to "<stem>-999", then gives up with nothing.
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
        // symlink_status counts a dangling link as a taken name.
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        fs::rename(path, aside, ec);
        if (ec)
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

bool writeFileAtomic(const fs::path& path, const std::string& bytes, unsigned mode) {
    if (DiskFault::full()) {
        // ENOSPC lets callers that read errno report a full disk.
        errno = ENOSPC;
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = temporarySibling(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        // A failed write removes the temporary file, so no half file is left beside the target.
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        off += size_t(n);
    }
    ::fchmod(fd, mode);
    // The data is synced before the rename, so the target is replaced only by a complete file. A
    // failing close counts too.
    bool ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::optional<fs::path> confinedPath(const fs::path& base, const std::string& relative) {
    // An empty name or an embedded NUL is refused.
    if (relative.empty() || relative.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return std::nullopt;
    fs::path normal = rel.lexically_normal();
    // "a/../.." normalises to ".." and "a/.." to ".", and both are refused.
    if (normal.empty() || normal == "." || *normal.begin() == "..")
        return std::nullopt;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(base, ec);
    // A base that cannot be resolved is compared in its lexical form.
    if (ec)
        root = base.lexically_normal();
    fs::path full = root / normal;
    // Existing parts of the path are resolved, so a link inside `base` cannot lead out.
    fs::path resolved = fs::weakly_canonical(full, ec);
    if (ec)
        return std::nullopt;
    auto r = resolved.begin();
    // Compared part by part; empty parts come from a trailing slash. With root "/srv/data", a link
    // resolving to "/etc/x" fails at "srv".
    for (auto b = root.begin(); b != root.end(); ++b, ++r) {
        if (b->empty())
            continue;
        if (r == resolved.end() || *r != *b)
            return std::nullopt;
    }
    // The unresolved path is returned, not the resolved one.
    return full;
}

} // namespace morvane
