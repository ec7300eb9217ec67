#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace morvane {

// One HTTP request. Every request has a timeout; "synchronous" calls too.
struct HttpRequest {
    std::string method = "GET";
    std::string url; // absolute: http(s)://host[:port]/path?query
    std::map<std::string, std::string> headers;
    std::string body;
    std::string contentType; // of body, e.g. "application/x-www-form-urlencoded"
    struct Part {
        std::string name, filename, contentType, data;
    };
    std::vector<Part> multipart; // when not empty: a multipart/form-data upload instead of body
    int timeoutMs = 15000;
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
