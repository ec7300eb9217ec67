#pragma once
#include <httplib.h>

namespace morvane::service {

// Whether a request may use the operator's paths (pushes, feedback answers, partner
// content): only a direct peer on this machine. A proxy here (a TLS front, haproxy in
// front of several instances) connects from loopback for every outside client and names
// that client in a forwarding header, so a loopback request that carries one is refused.
inline bool isOperatorPeer(const httplib::Request& req) {
    for (const char* forwarded : {"X-Forwarded-For", "Forwarded", "X-Real-IP", "X-Forwarded-Host", "Via"})
        if (req.has_header(forwarded))
            return false;
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" || req.remote_addr == "::ffff:127.0.0.1";
}

} // namespace morvane::service
