#pragma once
#include "PathGroup.h"
#include "PushStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace morvane::service {

// Push: "/loganal/messagepush/iphone/save.action" registers a device token (query
// imei, imsi, deviceToken; the reply is the text "true"), "/loganal/messagepush/stream"
// is a Server-Sent Events stream of the texts pushed to a registered token (each event
// carries its id, and a reconnecting client's Last-Event-ID resumes after it), and the
// operator's "/admin/push" (token, text; loopback peers only) pushes a text.
// Each open stream holds one of the service's workers: their number is bounded per token
// and in all, and a stream over either bound is refused with 503 and the reason.
class PushPaths : public PathGroup {
public:
    struct Limits {
        int perToken = 4;
        int total = 1024;
    };
    explicit PushPaths(std::shared_ptr<PushStore> store) : PushPaths(std::move(store), Limits{}) {}
    PushPaths(std::shared_ptr<PushStore> store, Limits limits) : store_(std::move(store)), limits_(limits) {}
    void mount(httplib::Server& server) override;

private:
    // Takes a place for one more stream of the token; false (and why) when a bound is reached.
    bool openStream(const std::string& token, std::string& why);
    void closeStream(const std::string& token);

    std::shared_ptr<PushStore> store_;
    const Limits limits_;
    std::mutex mutex_;
    std::map<std::string, int> open_;
    int openTotal_ = 0;
};

} // namespace morvane::service
