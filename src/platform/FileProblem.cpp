/*
 * Finds, with stat, open and access, the first reason a path cannot be read or written, worded for
 * a user. An empty string means no problem was found. Nothing is created or changed; the read test
 * opens the file and closes it at once.
 */
#include "platform/FileProblem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace fs = std::filesystem;

std::string readProblem(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? "permission denied" : std::strerror(errno);
    ::close(fd);
    return {};
}

std::string writeProblem(const fs::path& path) {
    // A bare name such as "out.txt" is checked against the current folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? "the folder " + folder.string() + " does not exist" : std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return folder.string() + " is not a folder";
    // A missing target is fine here; only an existing folder in its place is refused.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "it is a folder";
    // Write permission is asked of the folder, since the file may not exist yet.
    if (::access(folder.c_str(), W_OK) != 0)
        return errno == EACCES || errno == EROFS ? (errno == EROFS ? "read-only file system" : "permission denied")
                                                 : std::strerror(errno);
    return {};
}

} // namespace morvane
