#include "platform/linux/LinuxHttp.h"

#include "platform/Regex.h"
#include "platform/ThreadPool.h"

#include <chrono>
#include <httplib.h>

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

namespace {

// What went wrong with a request, as a user is told it: refused, timed out, cut off.
std::string errorText(httplib::Error error, bool timeLimitReached) {
    switch (error) {
    case httplib::Error::Connection:
        return timeLimitReached ? "timed out while connecting" : "connection refused or host unreachable";
    case httplib::Error::ConnectionTimeout:
        return "timed out while connecting";
    case httplib::Error::Read:
        return timeLimitReached ? "timed out waiting for the reply" : "the connection closed before the reply ended";
    case httplib::Error::Write:
        return timeLimitReached ? "timed out sending the request" : "the connection closed while sending";
    case httplib::Error::SSLConnection:
        return "the secure connection failed";
    case httplib::Error::SSLServerVerification:
        return "the server's certificate was not accepted";
    case httplib::Error::ExceedRedirectCount:
        return "too many redirections";
    default:
        return "request failed (" + httplib::to_string(error) + ")";
    }
}

// One blocking request from an origin ("http(s)://host[:port]") to a target
// ("/path?query"), bounded by the request's timeout.
void transfer(const HttpRequest& request, const std::string& origin, const std::string& target,
              HttpResponse& response) {
    httplib::Client client(origin);
    const time_t sec = request.timeoutMs / 1000, usec = (request.timeoutMs % 1000) * 1000;
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_follow_location(true);
    httplib::Headers headers;
    for (const auto& [k, v] : request.headers)
        headers.emplace(k, v);

    const auto started = std::chrono::steady_clock::now();
    httplib::Result result{nullptr, httplib::Error::Unknown};
    const std::string type = request.contentType.empty() ? "application/octet-stream" : request.contentType;
    if (request.method == "GET") {
        result = client.Get(target, headers);
    } else if (!request.multipart.empty()) {
        httplib::MultipartFormDataItems items;
        for (const auto& p : request.multipart)
            items.push_back({p.name, p.data, p.filename, p.contentType});
        result = client.Post(target, headers, items);
    } else if (request.method == "POST") {
        result = client.Post(target, headers, request.body, type.c_str());
    } else if (request.method == "PUT") {
        result = client.Put(target, headers, request.body, type.c_str());
    } else {
        response.error = "unsupported method " + request.method;
        return;
    }
    if (!result) {
        const auto spent = std::chrono::steady_clock::now() - started;
        response.error = errorText(result.error(), spent >= std::chrono::milliseconds(request.timeoutMs));
        return;
    }
    response.status = result->status;
    response.body = result->body;
    for (const auto& [k, v] : result->headers)
        response.headers[k] = v;
}

} // namespace

LinuxHttp::LinuxHttp(RunLoop& loop) : loop_(loop), pool_(std::make_unique<ThreadPool>(loop, 4)) {}
LinuxHttp::~LinuxHttp() = default;

HttpResponse LinuxHttp::sendSync(const HttpRequest& request) {
    HttpResponse response;
    auto m = Regex::firstMatch("^(https?://[^/?#]+)([^#]*)", request.url);
    if (!m) {
        response.error = "bad address: " + request.url;
        return response;
    }
    const std::string origin = m->groups[1];
    std::string target = m->groups[2].empty() ? "/" : m->groups[2];
    if (target[0] == '?')
        target = "/" + target;
    transfer(request, origin, target, response);
    return response;
}

void LinuxHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    ++*inFlight_;
    pool_->submit([this, request = std::move(request), done = std::move(done)]() mutable {
        auto response = std::make_shared<HttpResponse>(sendSync(request));
        // The count drops on the loop, as the completion runs: whoever waits on the loop
        // for the count to reach zero is woken by this very post.
        loop_.post([done = std::move(done), response, inFlight = inFlight_] {
            --*inFlight;
            if (done)
                done(std::move(*response));
        });
    });
}

} // namespace morvane
