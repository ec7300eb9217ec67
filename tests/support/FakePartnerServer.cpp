/*
 * Runs a TCP server on the loopback interface from a background thread, serving one connection at
 * a time. serve() accepts a client, reads one length-prefixed request, then sends the scripted
 * parts, pausing before each later part until release() has been called often enough. mutex_
 * guards the counters and the stop flag, and a stop request wakes any wait for release.
 */
#include "support/FakePartnerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvane::test {

namespace {

// Binds to port 0 so the kernel picks a free port, then reads the chosen port back with
// getsockname. Returns -1, closing the socket, if binding, listening or the lookup fails.
int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits (at most ten seconds) until `fd` can be read; false on time-out.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 10000) == 1;
}

// Appends to `out` until it holds `n` bytes in total, counting what it already held. Each recv
// asks only for the missing bytes, so nothing past byte n is consumed.
bool readExactly(int fd, std::string& out, size_t n) {
    while (out.size() < n) {
        char buf[4096];
        if (!readable(fd))
            return false;
        const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0)
            return false;
        out.append(buf, static_cast<size_t>(got));
    }
    return true;
}

} // namespace

FakePartnerServer::FakePartnerServer(Script script) : script_(std::move(script)) {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
}

FakePartnerServer::~FakePartnerServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (listener_ >= 0)
        ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void FakePartnerServer::release() {
    {
        std::lock_guard lock(mutex_);
        ++released_;
    }
    cv_.notify_all();
}

bool FakePartnerServer::waitRelease(size_t part) {
    std::unique_lock lock(mutex_);
    // Returns false when ten seconds pass without enough releases or when the server is stopping.
    // released_ is never reset, so part i of any connection needs i release() calls over the
    // server's whole life.
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return stopping_ || released_ >= part; }) && !stopping_;
}

std::vector<std::string> FakePartnerServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int FakePartnerServer::closedByClient() const {
    std::lock_guard lock(mutex_);
    return closedByClient_;
}

int FakePartnerServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void FakePartnerServer::serve() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1)
            continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        std::string request;
        if (readExactly(fd, request, 6)) {
            // The length counts the whole request, header included. For example, bytes 2 to 5 of
            // 00 00 00 00 01 00 give 256, so 250 more bytes are read after the six-byte header.
            const uint32_t total = (uint32_t(uint8_t(request[2])) << 24) | (uint32_t(uint8_t(request[3])) << 16) |
                                   (uint32_t(uint8_t(request[4])) << 8) | uint32_t(uint8_t(request[5]));
            if (readExactly(fd, request, total)) {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
        }
        bool sent = true;
        for (size_t i = 0; i < script_.parts.size() && sent; ++i) {
            // A failed send, or a release that never comes, skips the remaining parts.
            if (i > 0 && !waitRelease(i))
                sent = false;
            else
                sent = ::send(fd, script_.parts[i].data(), script_.parts[i].size(), MSG_NOSIGNAL) >= 0;
        }
        if (!script_.close) {
            // Holds the connection until the client closes it (or the test ends).
            for (;;) {
                {
                    std::lock_guard lock(mutex_);
                    if (stopping_)
                        break;
                }
                pollfd c{fd, POLLIN, 0};
                if (::poll(&c, 1, 100) == 1) {
                    char buf[256];
                    // Any data the client sends is read and dropped; recv returning 0 or less
                    // counts as the client closing.
                    if (::recv(fd, buf, sizeof buf, 0) <= 0) {
                        std::lock_guard lock(mutex_);
                        ++closedByClient_;
                        break;
                    }
                }
            }
        }
        ::close(fd);
    }
}

int closedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

} // namespace morvane::test
