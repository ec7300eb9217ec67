#include "platform/linux/LinuxHttp.h"

#include "platform/ThreadPool.h"
#include "platform/linux/BoundedTransfer.h"

namespace morvane {

std::string joinQuery(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        if (!out.empty())
            out += '&';
        out += k + "=" + v;
    }
    return out;
}

LinuxHttp::LinuxHttp(RunLoop& loop) : loop_(loop), pool_(std::make_unique<ThreadPool>(loop, 4)) {}
// The requests still running end first (each within its deadline), while the count and
// the loop they report to are still there.
LinuxHttp::~LinuxHttp() {
    pool_.reset();
}

HttpResponse LinuxHttp::sendSync(const HttpRequest& request) {
    return boundedTransfer(request);
}

void LinuxHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    ++*inFlight_;
    pool_->submit([this, request = std::move(request), done = std::move(done), inFlight = inFlight_]() mutable {
        auto response = std::make_shared<HttpResponse>(sendSync(request));
        // The count drops on the loop, as the completion runs: whoever waits on the loop
        // for the count to reach zero is woken by this very post.
        loop_.post([done = std::move(done), response, inFlight] {
            --*inFlight;
            if (done)
                done(std::move(*response));
        });
    });
}

} // namespace morvane
