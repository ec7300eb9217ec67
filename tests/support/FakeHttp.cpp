/*
 * Implements the scripted HTTP facility. Routes are matched in the order they were added, and each
 * request is logged before matching. Replies then pass through the size limit and body-file
 * handling the code under test relies on. send runs the exchange at once on the caller's thread
 * and posts only the completion to the run loop.
 */
#include "support/FakeHttp.h"

#include <fstream>

namespace morvane::test {

void FakeHttp::route(const std::string& urlPart, HttpResponse response) {
    route(urlPart, [response](const HttpRequest&) { return response; });
}

void FakeHttp::route(const std::string& urlPart, std::function<HttpResponse(const HttpRequest&)> handler) {
    std::lock_guard lock(mutex_);
    routes_.emplace_back(urlPart, std::move(handler));
}

std::vector<HttpRequest> FakeHttp::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<HttpRequest> FakeHttp::requestsTo(const std::string& urlPart) const {
    std::vector<HttpRequest> out;
    for (auto& r : requests())
        if (r.url.find(urlPart) != std::string::npos)
            out.push_back(r);
    return out;
}

HttpResponse FakeHttp::sendSync(const HttpRequest& request) {
    std::function<HttpResponse(const HttpRequest&)> handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The first registered route whose text occurs anywhere in the URL wins. Its handler is
        // copied out so it runs without the lock held, which lets it call route() or requests()
        // itself.
        for (const auto& [part, h] : routes_)
            if (request.url.find(part) != std::string::npos) {
                handler = h;
                break;
            }
    }
    if (!handler) {
        HttpResponse none;
        none.error = "no route";
        return none;
    }
    HttpResponse response = handler(request);
    // What the real facility does with a reply: its size bounded, its body in the file.
    if (int64_t(response.body.size()) > request.maxBodyBytes) {
        // With maxBodyBytes 10, an 11-byte body yields only the error "reply larger than 10
        // bytes", and bodyFile is left untouched.
        HttpResponse tooLarge;
        tooLarge.error = "reply larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        return tooLarge;
    }
    if (!request.bodyFile.empty()) {
        std::ofstream(request.bodyFile, std::ios::binary | std::ios::trunc) << response.body;
        response.body.clear();
    }
    return response;
}

void FakeHttp::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    HttpResponse response = sendSync(request);
    loop_.post([done = std::move(done), response] {
        if (done)
            done(response);
    });
}

} // namespace morvane::test
