#pragma once
// A loopback HTTP proxy for tests that breaks the replies of the service behind it.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::test {

// What the proxy does to each reply from now on.
enum class Fault {
    None,         // passes the reply through
    Delay,        // holds the reply back for a while (1.5 s), then passes it
    Stall,        // sends nothing and keeps the connection open until the client leaves
    ResetMidBody, // sends the head and part of the body, then resets the connection
    Truncate,     // sends the head and part of the body, then closes the connection
    Corrupt,      // passes the head and flips every byte of the body
    SlowBytes,    // passes the reply one byte every 20 ms
    ServerError,  // answers 503 without asking the service
};
const char* faultName(Fault fault);
const std::vector<Fault>& allFaults();

// Listens on 127.0.0.1 and a free port and sends each request, as it came, to the
// service at `upstreamPort` on 127.0.0.1 (one request per connection: the request's
// "Connection" is made "close"); the reply comes back with the current fault applied as
// it streams, so long replies (an event stream) are broken too. Stopped when destroyed.
class FaultProxy {
public:
    explicit FaultProxy(int upstreamPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    void setFault(Fault fault) { fault_ = fault; }
    int port() const { return port_; }
    // "127.0.0.1:PORT", as MORVANEQR_SERVICE takes it.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Requests that reached the proxy so far.
    int requests() const { return requests_; }

private:
    void acceptLoop();
    void relay(int client);

    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::atomic<Fault> fault_{Fault::None};
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

} // namespace morvane::test
