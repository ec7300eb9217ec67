#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::test {

// A partner server on 127.0.0.1 for one test: it takes connections one after another,
// reads each request whole (its length is in bytes 2 to 5) and answers as scripted.
class FakePartnerServer {
public:
    struct Script {
        // Sent in order; each part after the first waits for release().
        std::vector<std::string> parts;
        // Close the connection after the last part; otherwise wait for the client to close.
        bool close = true;
    };
    explicit FakePartnerServer(Script script);
    ~FakePartnerServer();
    FakePartnerServer(const FakePartnerServer&) = delete;
    FakePartnerServer& operator=(const FakePartnerServer&) = delete;

    int port() const { return port_; }
    // Lets the next scripted part go.
    void release();
    // Every request read so far, whole.
    std::vector<std::string> requests() const;
    // Connections the client closed while this server waited.
    int closedByClient() const;
    int connections() const;

private:
    void serve();
    bool waitRelease(size_t part);
    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    size_t released_ = 0;
    bool stopping_ = false;
    std::vector<std::string> requests_;
    int closedByClient_ = 0;
    int connections_ = 0;
};

// A loopback port on which nothing listens.
int closedPort();

} // namespace morvane::test
