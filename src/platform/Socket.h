#pragma once
#include "platform/RunLoop.h"

#include <functional>
#include <memory>
#include <string>

namespace morvane {

// One TCP connection as the client's socket facility offers it: connecting does not wait,
// a write queued before the connection is up goes out once it is, a read delivers
// whatever data arrives next, and the end of the connection is reported with its reason.
// Every callback runs on the run loop; none runs after close() or once the socket is gone.
class Socket {
public:
    virtual ~Socket() = default;

    // The connection is up.
    std::function<void()> didConnect;
    // The data of one read.
    std::function<void(std::string data)> didRead;
    // The connection could not be opened, failed, or the peer closed it ("end of stream").
    std::function<void(std::string error)> willDisconnect;

    // Starts connecting to host (a name or an address) and port.
    virtual void connect(const std::string& host, int port) = 0;
    // Queues bytes for writing, before or after the connection is up.
    virtual void write(std::string bytes) = 0;
    // Starts one read once the connection is up; its data arrives through didRead.
    virtual void readNext() = 0;
    // Closes the connection at once; no callback follows.
    virtual void close() = 0;

    // A socket over Asio, its callbacks posted to `loop`.
    static std::unique_ptr<Socket> create(RunLoop& loop);
};

} // namespace morvane
