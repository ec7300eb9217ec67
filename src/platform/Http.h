#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

// One HTTP request. Every request has a deadline and a largest reply; "synchronous" calls too.
struct HttpRequest {
    static constexpr int64_t kDefaultMaxBodyBytes = 16LL * 1024 * 1024;

    std::string method = "GET";
    std::string url; // absolute: http(s)://host[:port]/path?query
    std::map<std::string, std::string> headers;
    std::string body;
    std::string contentType; // of body, e.g. "application/x-www-form-urlencoded"
    struct Part {
        std::string name, filename, contentType, data;
    };
    std::vector<Part> multipart; // when not empty: a multipart/form-data upload instead of body
    // The whole time the request may take, from connecting to the last byte of the reply:
    // a deadline for the request, not a limit on each read, so a service that trickles
    // its reply cannot hold the client beyond it.
    int timeoutMs = 15000;
    // The largest reply body taken. A reply that says it is longer, or turns out longer,
    // fails the request (status 0, the error says so) without being read further.
    int64_t maxBodyBytes = kDefaultMaxBodyBytes;
    // When set, the reply body goes into this file (created or replaced) as it arrives,
    // instead of into `body`: a large resource is never held in memory. A request that
    // fails leaves no file there.
    std::filesystem::path bodyFile;
    // When given and set to true while the request runs, the request ends at once (status
    // 0, error "cancelled"): the work it was for has been given up.
    std::shared_ptr<const std::atomic<bool>> cancelled;
    // When false, a redirection is the reply itself (its status and "Location" header),
    // for a caller that decides about each address a page moves to.
    bool followRedirects = true;
};

struct HttpResponse {
    int status = 0; // 0: no answer (connection failed, timed out, bad address)
    std::string body;
    std::map<std::string, std::string> headers;
    std::string error;
    bool ok() const { return status >= 200 && status < 300; }
};

// The HTTP facility. send() completes on the run loop; sendSync() blocks the caller
// (never longer than the request's timeout).
class Http {
public:
    virtual ~Http() = default;
    virtual void send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
    virtual HttpResponse sendSync(const HttpRequest& request) = 0;
    // Requests given to send() whose completion has not yet run on the run loop: a caller
    // that waits for the client to settle waits for these too.
    virtual size_t inFlight() const { return 0; }
};

// Builds an "application/x-www-form-urlencoded" style query: key=value pairs joined by
// "&", values taken as given (callers percent-encode what needs it).
std::string joinQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace morvane
