#include "platform/linux/BoundedTransfer.h"

#include "platform/DiskFault.h"
#include "platform/Regex.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace morvane {

namespace {

// Ends a transfer at its deadline or when it is cancelled, whatever the service does:
// httplib bounds each read, not the request, so a service sending a byte now and then
// could hold it for ever. The guard stops the connection from its own thread (the one
// thread-safe thing httplib allows during a request), again and again until the request
// has returned, so a stop that comes before the connection exists is not lost.
class TransferGuard {
public:
    TransferGuard(httplib::Client& client, std::chrono::steady_clock::time_point deadline,
                  std::shared_ptr<const std::atomic<bool>> cancelled)
        : thread_([this, &client, deadline, cancelled = std::move(cancelled)] {
              std::unique_lock lock(mutex_);
              while (!done_) {
                  const auto now = std::chrono::steady_clock::now();
                  if (now >= deadline)
                      expired_ = true;
                  else if (cancelled && *cancelled)
                      cancelled_ = true;
                  if (expired_ || cancelled_) {
                      client.stop();
                      wake_.wait_for(lock, std::chrono::milliseconds(20));
                  } else {
                      wake_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
                  }
              }
          }) {}
    ~TransferGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool expired() {
        std::lock_guard lock(mutex_);
        return expired_;
    }
    bool cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false, expired_ = false, cancelled_ = false;
    std::thread thread_;
};

// Where a reply body goes: into memory or into the request's file, never beyond the
// request's largest reply.
class ReplySink {
public:
    ReplySink(const HttpRequest& request, HttpResponse& response) : request_(request), response_(response) {}
    ~ReplySink() {
        if (file_.is_open())
            file_.close();
    }

    // The reply's head: refused at once when it announces a body beyond the limit.
    bool head(const httplib::Response& r) {
        if (auto it = r.headers.find("Content-Length"); it != r.headers.end()) {
            const long long length = std::strtoll(it->second.c_str(), nullptr, 10);
            if (length > request_.maxBodyBytes)
                return refuse();
        }
        return open();
    }
    bool take(const char* data, size_t n) {
        received_ += int64_t(n);
        if (received_ > request_.maxBodyBytes)
            return refuse();
        if (!open())
            return false;
        if (request_.bodyFile.empty()) {
            response_.body.append(data, n);
            return true;
        }
        file_.write(data, std::streamsize(n));
        if (!file_) {
            failure_ = "cannot write " + request_.bodyFile.string();
            return false;
        }
        return true;
    }
    // Closes the file; false when its last bytes could not be written.
    bool finish() {
        if (!file_.is_open())
            return open() && finishFile();
        return finishFile();
    }
    // Removes what a failed request left in the file.
    void discard() {
        if (file_.is_open())
            file_.close();
        std::error_code ec;
        if (!request_.bodyFile.empty())
            std::filesystem::remove(request_.bodyFile, ec);
    }
    const std::string& failure() const { return failure_; }

private:
    bool refuse() {
        failure_ = "reply larger than " + std::to_string(request_.maxBodyBytes) + " bytes";
        return false;
    }
    bool open() {
        if (request_.bodyFile.empty() || file_.is_open())
            return true;
        if (DiskFault::full()) {
            failure_ = "cannot write " + request_.bodyFile.string();
            return false;
        }
        file_.open(request_.bodyFile, std::ios::binary | std::ios::trunc);
        if (!file_) {
            failure_ = "cannot write " + request_.bodyFile.string();
            return false;
        }
        return true;
    }
    bool finishFile() {
        if (!file_.is_open())
            return true;
        file_.close();
        if (!file_) {
            failure_ = "cannot write " + request_.bodyFile.string();
            return false;
        }
        return true;
    }
    const HttpRequest& request_;
    HttpResponse& response_;
    std::ofstream file_;
    int64_t received_ = 0;
    std::string failure_;
};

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

} // namespace

void boundedTransfer(const HttpRequest& request, const std::string& origin, const std::string& target,
                     HttpResponse& response) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::milliseconds(std::max(request.timeoutMs, 1));
    httplib::Client client(origin);
    // A request with a body goes out in two writes: without this the second waits for the
    // service's delayed acknowledgement of the first.
    client.set_tcp_nodelay(true);
    const time_t sec = request.timeoutMs / 1000, usec = (request.timeoutMs % 1000) * 1000;
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_follow_location(request.followRedirects);
    httplib::Headers headers;
    for (const auto& [k, v] : request.headers)
        headers.emplace(k, v);

    ReplySink sink(request, response);
    httplib::Result result{nullptr, httplib::Error::Unknown};
    {
        TransferGuard guard(client, deadline, request.cancelled);
        const std::string type = request.contentType.empty() ? "application/octet-stream" : request.contentType;
        if (!request.multipart.empty()) {
            // An upload's reply is read whole by httplib, then held to the same limit.
            httplib::MultipartFormDataItems items;
            for (const auto& p : request.multipart)
                items.push_back({p.name, p.data, p.filename, p.contentType});
            result = client.Post(target, headers, items);
            if (result && !sink.take(result->body.data(), result->body.size()))
                result = httplib::Result{nullptr, httplib::Error::Canceled};
        } else if (request.method == "GET" || request.method == "POST" || request.method == "PUT") {
            httplib::Request req;
            req.method = request.method;
            req.path = target;
            req.headers = headers;
            if (request.method != "GET") {
                req.body = request.body;
                req.set_header("Content-Type", type);
            }
            req.response_handler = [&](const httplib::Response& r) { return sink.head(r); };
            req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) { return sink.take(data, n); };
            result = client.send(req);
        } else {
            response.error = "unsupported method " + request.method;
            return;
        }
        if (guard.expired())
            response.error = "no whole reply within " + std::to_string(request.timeoutMs / 1000) + " s";
        else if (guard.cancelled())
            response.error = "cancelled";
    }
    if (response.error.empty() && !sink.failure().empty())
        response.error = sink.failure();
    if (response.error.empty() && !result)
        response.error =
            errorText(result.error(), Clock::now() - started >= std::chrono::milliseconds(request.timeoutMs));
    if (response.error.empty() && !sink.finish())
        response.error = sink.failure();
    if (!response.error.empty()) {
        response.body.clear();
        sink.discard();
        return;
    }
    response.status = result->status; // the body is where the sink put it
    for (const auto& [k, v] : result->headers)
        response.headers[k] = v;
}

HttpResponse boundedTransfer(const HttpRequest& request) {
    HttpResponse response;
    auto m = Regex::firstMatch("^(https?://[^/?#]+)([^#]*)", request.url);
    if (!m) {
        response.error = "bad address: " + request.url;
        return response;
    }
    std::string target = m->groups[2].empty() ? "/" : m->groups[2];
    if (target[0] == '?')
        target = "/" + target;
    boundedTransfer(request, m->groups[1], target, response);
    return response;
}

} // namespace morvane
