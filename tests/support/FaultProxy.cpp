/*
 * Runs a loopback TCP relay that forwards one HTTP request per connection to a local service and
 * damages the reply according to the fault set at that moment. The constructor binds a listener
 * and starts an accept thread. Each accepted client gets its own worker thread running relay,
 * which reads the request, rewrites its head and streams the reply back through the fault. A stop
 * pipe is written once on destruction and never drained, so every later poll through readable sees
 * it and returns. That lets the destructor join the acceptor first and then the workers.
 */
#include "support/FaultProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvane::test {

namespace {

// How long a Delay reply is held once the request is with the service.
constexpr int kDelayMs = 1500;
// Pause after each body byte under SlowBytes, so a 1000-byte body takes about 20 s.
constexpr int kSlowByteMs = 20;

// Waits until `fd` is readable, the stop pipe is, or `timeoutMs` passed (-1: no end).
// True when `fd` is readable.
bool readable(int fd, int stopFd, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    // The stop pipe wins: when it is readable the result is false even if fd is ready. Hang-up and
    // error count as readable so the caller's recv sees the end. A timeout (n == 0) or a poll
    // error gives false.
    return n > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE. A
        // zero return is taken as failure too, so the loop cannot spin.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Closes with a reset instead of an orderly end.
void reset(int fd) {
    // Linger on with a zero timeout makes close discard unsent data and send a TCP reset, so the
    // client sees a reset rather than end of stream.
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

// The request's head with its "Connection" header made "close", and the body's length.
std::string closingHead(const std::string& head, size_t& contentLength) {
    std::string out;
    contentLength = 0;
    size_t start = 0;
    // Lines are split on CRLF. A last fragment without CRLF is kept and empty lines are dropped.
    // For "GET / HTTP/1.1", "Connection: keep-alive", "Content-Length: 5" the result keeps the
    // first and third lines, adds "Connection: close" and a blank line, and sets contentLength to
    // 5.
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        start = end + 2;
        std::string lower = line;
        for (auto& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("connection:", 0) == 0)
            continue;
        if (lower.rfind("content-length:", 0) == 0)
            contentLength = size_t(std::strtoull(line.c_str() + 15, nullptr, 10));
        if (!line.empty())
            out += line + "\r\n";
    }
    return out + "Connection: close\r\n\r\n";
}

} // namespace

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::None:
        return "none";
    case Fault::Delay:
        return "delay";
    case Fault::Stall:
        return "stall";
    case Fault::ResetMidBody:
        return "reset mid-body";
    case Fault::Truncate:
        return "truncate";
    case Fault::Corrupt:
        return "corrupt";
    case Fault::SlowBytes:
        return "slow bytes";
    case Fault::ServerError:
        return "5xx";
    }
    // A value outside the enum falls through to "?".
    return "?";
}

const std::vector<Fault>& allFaults() {
    // None is left out, so tests that loop over this list try only the seven faults that change a
    // reply.
    static const std::vector<Fault> faults = {Fault::Delay,   Fault::Stall,     Fault::ResetMidBody, Fault::Truncate,
                                              Fault::Corrupt, Fault::SlowBytes, Fault::ServerError};
    return faults;
}

// Port zero in the address lets the kernel choose, and getsockname reads the chosen port back. On
// any failure port_ stays 0 and no accept thread starts.
FaultProxy::FaultProxy(int upstreamPort) : upstream_(upstreamPort) {
    if (::pipe(stopPipe_) != 0)
        return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultProxy::~FaultProxy() {
    // Set before the stop pipe is written, so a worker woken from poll also sees it. The acceptor
    // is joined before the worker list is taken, so no thread is added after the swap. The
    // listener and pipe close only once no thread polls them.
    stopping_ = true;
    if (stopPipe_[1] >= 0)
        (void)!::write(stopPipe_[1], "x", 1);
    if (acceptor_.joinable())
        acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.join();
    if (listener_ >= 0)
        ::close(listener_);
    for (int fd : stopPipe_)
        if (fd >= 0)
            ::close(fd);
}

void FaultProxy::acceptLoop() {
    // Blocks with no timeout until a connection or the stop pipe, and the stop pipe ends the loop.
    // A failed accept is skipped. The mutex guards workers_ against the destructor's swap.
    while (!stopping_) {
        if (!readable(listener_, stopPipe_[0], -1))
            return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, client] { relay(client); });
    }
}

void FaultProxy::relay(int client) {
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The request: its head, then as many body bytes as it announces.
    std::string request;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    // Each wait allows 10 s. A silent, closed or stopped client is closed without a reply and is
    // not counted.
    while (headEnd == std::string::npos) {
        if (!readable(client, stopPipe_[0], 10000)) {
            ::close(client);
            return;
        }
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(client);
            return;
        }
        request.append(buffer, size_t(n));
        headEnd = request.find("\r\n\r\n");
    }
    size_t contentLength = 0;
    // The head is cut before its blank line; bytes already read past it start the body.
    const std::string head = closingHead(request.substr(0, headEnd), contentLength);
    std::string body = request.substr(headEnd + 4);
    // Body reading ends at the announced length, at close, after 10 s of silence, or on stop.
    // Whatever arrived is forwarded.
    while (body.size() < contentLength && readable(client, stopPipe_[0], 10000)) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        body.append(buffer, size_t(n));
    }
    // Counted once the head is complete, including requests a fault answers without the service.
    ++requests_;
    // Read once, so changing the fault mid-reply leaves a connection already being relayed
    // unchanged.
    const Fault fault = fault_;
    if (fault == Fault::ServerError) {
        // Content-Length 12 is the 11 letters of "unavailable" plus its newline.
        const std::string reply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: 12\r\nConnection: close\r\n\r\nunavailable\n";
        sendAll(client, reply.data(), reply.size());
        ::close(client);
        return;
    }
    // The wait ends when the client sends more, hangs up or errors, or when stopping_ is set; each
    // poll lasts at most 500 ms.
    if (fault == Fault::Stall) {
        // Nothing comes back: the client's own deadline must end the wait.
        while (!stopping_ && readable(client, stopPipe_[0], 500) == false)
            ;
        ::close(client);
        return;
    }
    const int service = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(upstream_));
    // If the service is unreachable or will not take the request, the client gets a reset instead
    // of a reply.
    if (service < 0 || ::connect(service, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        !sendAll(service, head.data(), head.size()) || !sendAll(service, body.data(), body.size())) {
        if (service >= 0)
            ::close(service);
        reset(client);
        return;
    }
    ::setsockopt(service, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Waits on the stop pipe alone, so the full delay passes unless the proxy is stopping.
    if (fault == Fault::Delay)
        readable(stopPipe_[0], stopPipe_[0], kDelayMs);

    // The reply, as it streams: the head passes whole, the body as the fault says.
    std::string replyHead;
    bool inBody = false;
    size_t bodySent = 0;
    // Part of the body that goes before a reset or a close: half of a short body, at most 64 bytes.
    constexpr size_t kPartBody = 64;
    bool clientGone = false;
    // Each wait for service data allows 60 s. A quiet service ends the relay as if the reply were
    // complete.
    while (!clientGone && readable(service, stopPipe_[0], 60000)) {
        const ssize_t n = ::recv(service, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        std::string chunk(buffer, size_t(n));
        std::string bodyPart;
        // Head bytes are gathered until the blank line. Only then does the head go out whole, and
        // any bytes after it form the first body part.
        if (!inBody) {
            replyHead += chunk;
            const size_t end = replyHead.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            inBody = true;
            bodyPart = replyHead.substr(end + 4);
            replyHead.resize(end + 4);
            if (!sendAll(client, replyHead.data(), replyHead.size()))
                break;
        } else {
            bodyPart = std::move(chunk);
        }
        switch (fault) {
        case Fault::ResetMidBody:
        case Fault::Truncate: {
            // For a first body part of 1000 bytes, allowed is 64 and take is min(64, 501) = 64; a
            // 10-byte part gives min(64, 6) = 6. A head with no body bytes yet sends 0 bytes, so
            // the connection ends right after the head.
            const size_t allowed = bodySent < kPartBody ? kPartBody - bodySent : 0;
            const size_t take = std::min(allowed, bodyPart.size() / 2 + 1);
            sendAll(client, bodyPart.data(), std::min(take, bodyPart.size()));
            ::close(service);
            // ResetMidBody ends with a reset, while Truncate shuts down and closes, so the client
            // sees a normal end of stream with the body cut short.
            if (fault == Fault::ResetMidBody) {
                reset(client);
            } else {
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
            }
            return;
        }
        case Fault::Corrupt:
            // Bitwise NOT of every body byte. The head passes untouched, so its lengths still
            // match the byte count.
            for (auto& c : bodyPart)
                c = char(~static_cast<unsigned char>(c));
            clientGone = !sendAll(client, bodyPart.data(), bodyPart.size());
            break;
        case Fault::SlowBytes:
            // One send per byte with a 20 ms pause. A stop or a failed send ends the relay.
            for (char c : bodyPart) {
                if (stopping_ || !sendAll(client, &c, 1)) {
                    clientGone = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kSlowByteMs));
            }
            break;
        default:
            clientGone = !sendAll(client, bodyPart.data(), bodyPart.size());
            break;
        }
        bodySent += bodyPart.size();
    }
    // A reply with no body (or a head only) under a body fault ends as the fault says.
    ::close(service);
    if (fault == Fault::ResetMidBody)
        reset(client);
    else
        ::close(client);
}

} // namespace morvane::test
