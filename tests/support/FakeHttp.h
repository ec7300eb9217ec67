#pragma once
#include "platform/Http.h"
#include "platform/RunLoop.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace morvane::test {

// A reply with this body and status (200 by default; 0: no answer at all).
inline HttpResponse replyWith(const std::string& body, int status = 200) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

// A reply with this status and body, as a route gives it.
inline HttpResponse answer(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// A scripted HTTP facility: records every request and answers from routes (the first
// route whose text occurs in the URL wins); unrouted requests get no answer (status 0).
// Asynchronous completions are posted to the run loop like the real one.
class FakeHttp : public Http {
public:
    explicit FakeHttp(RunLoop& loop) : loop_(loop) {}

    void route(const std::string& urlPart, HttpResponse response);
    void route(const std::string& urlPart, std::function<HttpResponse(const HttpRequest&)> handler);

    std::vector<HttpRequest> requests() const;
    // Requests whose URL contains `urlPart`.
    std::vector<HttpRequest> requestsTo(const std::string& urlPart) const;

    void send(HttpRequest request, std::function<void(HttpResponse)> done) override;
    HttpResponse sendSync(const HttpRequest& request) override;

private:
    RunLoop& loop_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::function<HttpResponse(const HttpRequest&)>>> routes_;
    std::vector<HttpRequest> requests_;
};

} // namespace morvane::test
