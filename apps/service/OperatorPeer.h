#pragma once
#include <httplib.h>

namespace morvane::service {

// Whether a request comes from this machine: the operator's paths (pushes, feedback
// answers) take requests from loopback peers only, whatever address the service listens on.
inline bool isOperatorPeer(const httplib::Request& req) {
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" || req.remote_addr == "::ffff:127.0.0.1";
}

} // namespace morvane::service
