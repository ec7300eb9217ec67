#include "platform/linux/LinuxHttp.h"

#include "platform/Regex.h"
#include "platform/ThreadPool.h"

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
    httplib::Client client(origin);
    const time_t sec = request.timeoutMs / 1000, usec = (request.timeoutMs % 1000) * 1000;
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_follow_location(true);
    httplib::Headers headers;
    for (const auto& [k, v] : request.headers)
        headers.emplace(k, v);

    httplib::Result result{nullptr, httplib::Error::Unknown};
    const std::string type = request.contentType.empty() ? "application/octet-stream" : request.contentType;
    if (request.method == "GET") {
        result = client.Get(target.c_str(), headers);
    } else if (!request.multipart.empty()) {
        httplib::MultipartFormDataItems items;
        for (const auto& p : request.multipart)
            items.push_back({p.name, p.data, p.filename, p.contentType});
        result = client.Post(target.c_str(), headers, items);
    } else if (request.method == "POST") {
        result = client.Post(target.c_str(), headers, request.body, type.c_str());
    } else if (request.method == "PUT") {
        result = client.Put(target.c_str(), headers, request.body, type.c_str());
    } else {
        response.error = "unsupported method " + request.method;
        return response;
    }
    if (!result) {
        response.error = httplib::to_string(result.error());
        return response;
    }
    response.status = result->status;
    response.body = result->body;
    for (const auto& [k, v] : result->headers)
        response.headers[k] = v;
    return response;
}

void LinuxHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    pool_->submit([this, request = std::move(request), done = std::move(done)]() mutable {
        auto response = std::make_shared<HttpResponse>(sendSync(request));
        loop_.post([done = std::move(done), response] {
            if (done)
                done(std::move(*response));
        });
    });
}

} // namespace morvane
