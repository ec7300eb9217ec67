#pragma once
#include "platform/Http.h"
#include "platform/RunLoop.h"

#include <atomic>
#include <memory>

namespace morvane {

class ThreadPool;

// HTTP over cpp-httplib (https when the address asks for it). Asynchronous requests
// run on a small pool of their own; their completions are posted to the run loop.
class LinuxHttp : public Http {
public:
    explicit LinuxHttp(RunLoop& loop);
    ~LinuxHttp() override;
    void send(HttpRequest request, std::function<void(HttpResponse)> done) override;
    HttpResponse sendSync(const HttpRequest& request) override;
    size_t inFlight() const override { return *inFlight_; }

private:
    RunLoop& loop_;
    std::unique_ptr<ThreadPool> pool_;
    std::shared_ptr<std::atomic<size_t>> inFlight_ = std::make_shared<std::atomic<size_t>>(0);
};

} // namespace morvane
