#pragma once
#include "GuestbookStore.h"
#include "PathGroup.h"

#include <memory>

namespace morvane::service {

// The feedback paths: "/loganal/more/guestbook/save.action" keeps what a client sends
// (query parameters, empty body), "/loganal/more/guestbook/list.action" lists a device's
// feedback with the answers ({"total", "list"}), and the operator's
// "/admin/guestbook/answer" (id, retext; taken from loopback peers only) answers one.
class GuestbookPaths : public PathGroup {
public:
    explicit GuestbookPaths(std::unique_ptr<GuestbookStore> store) : store_(std::move(store)) {}
    void mount(httplib::Server& server) override;

private:
    std::unique_ptr<GuestbookStore> store_;
};

} // namespace morvane::service
