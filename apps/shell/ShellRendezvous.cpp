/*
 * Lets a user's other commands find that user's running shell for one home, over a Unix stream
 * socket. socketPath names the socket from a digest of the home's resolved path, inside a folder
 * private to the user. listen claims the socket, replacing a stale one, and starts a thread that
 * runs serve; serve accepts clients one at a time and passes each JSON line to the handler. stop
 * wakes that thread through a pipe, joins it and removes the socket. ask is the other side: it
 * connects, checks the peer's user id, sends one line and waits for one line back.
 */
#include "shell/ShellRendezvous.h"

#include "platform/Text.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane {

namespace {

// readLine checks this bound only after each read, so a little more than kMaxLine bytes may be
// held before the line is refused.
constexpr size_t kMaxLine = 64 * 1024;

// A connected or listening Unix socket closed when it leaves scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int release() { return std::exchange(fd, -1); }
};

// The path is copied with its NUL. A path that would not fit sun_path with its NUL is refused
// rather than cut short.
bool addressOf(const fs::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// A stream socket connected to `path`, or -1.
int connectTo(const fs::path& path) {
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0 || ::connect(fd.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd.release();
}

// SO_PEERCRED gives the user id of the process at the other end. If the query fails, the peer
// counts as another user.
bool peerIsMe(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

// One line (without its newline) read within `timeoutMs`; nothing on a time-out, an
// error, an end before the newline or a line over kMaxLine bytes.
std::optional<std::string> readLine(int fd, int timeoutMs) {
    // There is one deadline for the whole line, not one per read. With timeoutMs 2000 and 1500 ms
    // spent on earlier reads, the next poll waits at most 500 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            return std::nullopt;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return std::nullopt;
        line.append(buffer, size_t(n));
        // Any bytes after the first newline are dropped, because a connection carries one request
        // and one answer.
        if (const auto end = line.find('\n'); end != std::string::npos)
            return line.substr(0, end);
        if (line.size() > kMaxLine)
            return std::nullopt;
    }
}

bool writeLine(int fd, const nlohmann::json& value) {
    // Dumping without indentation keeps the JSON on one line, since newlines inside strings are
    // escaped. Invalid UTF-8 is replaced instead of throwing.
    const std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // With MSG_NOSIGNAL, a peer that has gone gives an error instead of SIGPIPE. A short send
        // goes round again for the rest.
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// The folder for the user's rendezvous sockets, made with mode 0700 if missing.
std::optional<fs::path> privateFolder(std::string& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty XDG_RUNTIME_DIR counts as unset. The /tmp name carries the effective user id, so
    // each user gets a different folder.
    const fs::path folder = runtime && *runtime ? fs::path(runtime) / "morvaneqr"
                                                : fs::path("/tmp") / ("morvaneqr-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails S_ISDIR. Any group or other
    // permission bit also refuses the folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        error = folder.string() + " is not a folder of this user's alone";
        return std::nullopt;
    }
    return folder;
}

} // namespace

std::optional<fs::path> ShellRendezvous::socketPath(const fs::path& home, std::string& error) {
    auto folder = privateFolder(error);
    if (!folder)
        return std::nullopt;
    std::error_code ec;
    // Different spellings of one home give one key. If the path cannot be resolved, the plain
    // absolute, normalised path is used instead.
    fs::path key = fs::weakly_canonical(fs::absolute(home, ec), ec).lexically_normal();
    if (ec)
        key = fs::absolute(home).lexically_normal();
    if (!key.has_filename() && key.has_parent_path())
        key = key.parent_path(); // "home/sub/.." normalises to "home/"
    const fs::path path = *folder / ("shell-" + text::MD5(key.string()).substr(0, 16) + ".sock");
    sockaddr_un address;
    if (!addressOf(path, address)) {
        error = "the rendezvous path is too long: " + path.string();
        return std::nullopt;
    }
    return path;
}

bool ShellRendezvous::listen(const fs::path& home, Handler handler, std::string& error) {
    stop();
    auto path = socketPath(home, error);
    if (!path)
        return false;
    struct stat st {};
    // An existing entry must be this user's socket. If a connect to it succeeds, a live shell
    // answers there; if not, the socket is stale.
    if (::lstat(path->c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            error = path->string() + " is in the way";
            return false;
        }
        if (Fd live(connectTo(*path)); live.fd >= 0) {
            error = "a shell already runs for this home";
            return false;
        }
        ::unlink(path->c_str()); // left by a shell that did not stop
    }
    sockaddr_un address;
    addressOf(*path, address);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The chmod comes before listen, so no peer can connect while the socket still has its first
    // mode. The socket is unlinked on any failure in this chain.
    if (fd.fd < 0 || ::bind(fd.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path->c_str(), 0600) != 0 || ::listen(fd.fd, 8) != 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        error = "cannot listen on " + path->string() + ": " + std::strerror(errno);
        ::unlink(path->c_str());
        return false;
    }
    // The fields are set before the thread starts, because serve reads listenFd_ and wakeFds_.
    handler_ = std::move(handler);
    path_ = *path;
    listenFd_ = fd.release();
    thread_ = std::thread([this] { serve(); });
    return true;
}

void ShellRendezvous::stop() {
    if (thread_.joinable()) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &wake, 1);
        thread_.join();
    }
    // The descriptors are closed only after the join, so serve never polls a closed one. With
    // nothing open, this loop only resets the fields.
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

void ShellRendezvous::serve() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[1].revents)
            return;
        // Clients are answered one after another on this thread. A client that never sends its
        // line holds the others back for up to 2000 ms.
        Fd client(::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.fd >= 0)
            answer(client.fd);
    }
}

void ShellRendezvous::answer(int client) {
    if (!peerIsMe(client))
        return; // another user: no answer at all
    const auto line = readLine(client, 2000);
    if (!line)
        return;
    // Bad JSON parses to a discarded value, which is not an object, so it gets the error reply.
    const nlohmann::json request = nlohmann::json::parse(*line, nullptr, false);
    writeLine(client, request.is_object() ? handler_(request) : nlohmann::json{{"error", "not a JSON object"}});
}

std::optional<nlohmann::json> ShellRendezvous::ask(const fs::path& home, const nlohmann::json& request, int timeoutMs) {
    std::string error;
    const auto path = socketPath(home, error);
    if (!path)
        return std::nullopt;
    Fd fd(connectTo(*path));
    // Because of the peer check, a listener of another user id at this path is never sent the
    // request.
    if (fd.fd < 0 || !peerIsMe(fd.fd) || !writeLine(fd.fd, request))
        return std::nullopt;
    const auto line = readLine(fd.fd, timeoutMs);
    if (!line)
        return std::nullopt;
    // Any JSON value is returned, object or not. Only unparsable text gives nothing.
    nlohmann::json reply = nlohmann::json::parse(*line, nullptr, false);
    if (reply.is_discarded())
        return std::nullopt;
    return reply;
}

} // namespace morvane
