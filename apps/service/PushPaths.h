#pragma once
#include "PathGroup.h"
#include "PushStore.h"

#include <memory>

namespace morvane::service {

// Push: "/loganal/messagepush/iphone/save.action" registers a device token (query
// imei, imsi, deviceToken; the reply is the text "true"), "/loganal/messagepush/stream"
// is a Server-Sent Events stream of the texts pushed to a registered token (each event
// carries its id, and a reconnecting client's Last-Event-ID resumes after it), and the
// operator's "/admin/push" (token, text; loopback peers only) pushes a text.
class PushPaths : public PathGroup {
public:
    explicit PushPaths(std::shared_ptr<PushStore> store) : store_(std::move(store)) {}
    void mount(httplib::Server& server) override;

private:
    std::shared_ptr<PushStore> store_;
};

} // namespace morvane::service
