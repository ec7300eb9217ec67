#pragma once
#include "platform/Socket.h"

#include <memory>

namespace morvane {

// The socket facility over standalone Asio: each socket has its own I/O thread, which
// only does the network work and posts every outcome to the run loop.
class AsioSocket : public Socket {
public:
    explicit AsioSocket(RunLoop& loop);
    ~AsioSocket() override;
    AsioSocket(const AsioSocket&) = delete;
    AsioSocket& operator=(const AsioSocket&) = delete;

    void connect(const std::string& host, int port) override;
    void write(std::string bytes) override;
    void readNext() override;
    void close() override;

private:
    struct Io;
    std::unique_ptr<Io> io_;
};

} // namespace morvane
