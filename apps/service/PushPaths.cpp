/*
 * Mounts the push paths over a shared PushStore. Registration writes tokens and the operator path
 * writes texts. Each stream handler reads the texts after the last id it sent, then sleeps on the
 * store's push counter between reads. openStream and closeStream keep per-token and total stream
 * counts under mutex_, and each stream's release callback gives back the place openStream took.
 */
#include "PushPaths.h"

#include "OperatorPeer.h"

#include <httplib.h>

namespace morvane::service {

namespace {

bool isToken(const std::string& t) {
    // A device token is 1 to 200 hex digits; this check runs before any store lookup.
    return !t.empty() && t.size() <= 200 && t.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The Last-Event-ID header wins over the after parameter. Empty input, a non-digit or more than 18
// digits gives 0, which starts the stream from the first text; 18 digits always fit stoll's
// int64_t.
int64_t lastEventId(const httplib::Request& req) {
    const std::string v =
        req.has_header("Last-Event-ID") ? req.get_header_value("Last-Event-ID") : req.get_param_value("after");
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(v);
}

// One event per line of the text: "data:" lines joined by line breaks on the client.
std::string event(const PushStore::Pushed& p) {
    // For id 7 and text "a\nb" this yields "id: 7\ndata: a\ndata: b\n\n", where the blank line
    // ends the event. An empty text still gives one empty data line.
    std::string out = "id: " + std::to_string(p.id) + "\n";
    size_t start = 0;
    while (true) {
        const size_t nl = p.text.find('\n', start);
        out += "data: " + p.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start) + "\n";
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return out + "\n";
}
} // namespace

bool PushPaths::openStream(const std::string& token, std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The total bound is checked first, so a refusal there adds no entry to open_.
    if (openTotal_ >= limits_.total) {
        why = "the service holds as many push streams as it serves (" + std::to_string(limits_.total) + ")";
        return false;
    }
    // operator[] inserts a zero count for a token not seen yet.
    int& mine = open_[token];
    if (mine >= limits_.perToken) {
        why = "this device token already has " + std::to_string(limits_.perToken) + " open push streams";
        return false;
    }
    ++mine;
    ++openTotal_;
    return true;
}

void PushPaths::closeStream(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing at zero keeps open_ from filling with tokens that no longer stream.
    if (--open_[token] <= 0)
        open_.erase(token);
    --openTotal_;
}

void PushPaths::mount(httplib::Server& server) {
    auto save = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string token = req.get_param_value("deviceToken");
        // A malformed token is refused before the store is touched. imei is stored as given; imsi
        // is not read.
        const bool ok = isToken(token) && store_->registerToken(req.get_param_value("imei"), token);
        res.set_content(ok ? "true" : "false", "text/plain; charset=utf-8");
    };
    server.Get("/loganal/messagepush/iphone/save.action", save);
    server.Post("/loganal/messagepush/iphone/save.action", save);

    server.Get("/loganal/messagepush/stream", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string token = req.get_param_value("deviceToken");
        // A malformed or unknown token gets 404 before any stream place is taken.
        if (!isToken(token) || !store_->isRegistered(token)) {
            res.status = 404;
            return;
        }
        std::string why;
        if (!openStream(token, why)) {
            res.status = 503;
            res.set_header("Retry-After", "30");
            res.set_content(why, "text/plain; charset=utf-8");
            return;
        }
        // The provider runs after this handler returns, so it captures its own copies: the shared
        // store, the token, and the last id in a shared_ptr so that each call advances it.
        auto store = store_;
        auto last = std::make_shared<int64_t>(lastEventId(req));
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream",
            [store, token, last](size_t, httplib::DataSink& sink) {
                // The count is read before the query. A push landing between the query and the
                // wait then changes the count, and waitForPush returns at once instead of sleeping
                // past it.
                const int64_t seen = store->pushCount();
                std::string out;
                for (const auto& p : store->after(token, *last)) {
                    out += event(p);
                    *last = p.id;
                }
                if (out.empty()) {
                    // A comment line now and then tells a dead connection apart from a quiet one.
                    if (!store->waitForPush(seen, 15000))
                        out = ": keep-alive\n\n";
                }
                if (!out.empty() && !sink.write(out.data(), out.size()))
                    return false;
                // true asks httplib to call the provider again, and false ends the stream.
                return sink.is_writable();
            },
            [this, token](bool) { closeStream(token); });
    });

    server.Post("/admin/push", [this](const httplib::Request& req, httplib::Response& res) {
        if (!isOperatorPeer(req)) {
            res.status = 403;
            return;
        }
        const std::string text = req.get_param_value("text");
        // An empty text skips the store entirely. An unknown token also yields id 0, and both
        // cases answer 404 with result false.
        const int64_t id = text.empty() ? 0 : store_->push(req.get_param_value("token"), text);
        if (id == 0) {
            res.status = 404;
            res.set_content("{\"result\":false}", "application/json");
            return;
        }
        res.set_content("{\"result\":true,\"id\":" + std::to_string(id) + "}", "application/json");
    });
}

} // namespace morvane::service
