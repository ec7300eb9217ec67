#include "platform/linux/HttpTransfer.h"

#include <httplib.h>

// The part of HTTP that needs cpp-httplib and OpenSSL. It is built as a module of its own
// and loaded on the first request, so a command that never talks to the network does not
// pay for loading and setting up the TLS libraries.
extern "C" __attribute__((visibility("default"))) void
morvaneHttpTransfer(const morvane::HttpRequest* request, const char* origin, const char* target,
                    morvane::HttpResponse* response) {
    httplib::Client client(origin);
    const time_t sec = request->timeoutMs / 1000, usec = (request->timeoutMs % 1000) * 1000;
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_follow_location(true);
    httplib::Headers headers;
    for (const auto& [k, v] : request->headers)
        headers.emplace(k, v);

    httplib::Result result{nullptr, httplib::Error::Unknown};
    const std::string type = request->contentType.empty() ? "application/octet-stream" : request->contentType;
    if (request->method == "GET") {
        result = client.Get(target, headers);
    } else if (!request->multipart.empty()) {
        httplib::MultipartFormDataItems items;
        for (const auto& p : request->multipart)
            items.push_back({p.name, p.data, p.filename, p.contentType});
        result = client.Post(target, headers, items);
    } else if (request->method == "POST") {
        result = client.Post(target, headers, request->body, type.c_str());
    } else if (request->method == "PUT") {
        result = client.Put(target, headers, request->body, type.c_str());
    } else {
        response->error = "unsupported method " + request->method;
        return;
    }
    if (!result) {
        response->error = httplib::to_string(result.error());
        return;
    }
    response->status = result->status;
    response->body = result->body;
    for (const auto& [k, v] : result->headers)
        response->headers[k] = v;
}
