/*
 * Limits a page proxy to configured origins and converts between web addresses and proxy paths.
 * originOf normalises an address to a lower-case scheme and host with an explicit port, and the
 * constructor keeps each distinct origin once. pathFor and addressOf convert in either direction
 * only for those origins. fetch makes one bounded GET without following redirects, and reports a
 * redirect's resolved target instead of a body.
 */
#include "shell/ShellPageProxy.h"

#include "platform/Regex.h"
#include "platform/Settings.h"
#include "platform/linux/BoundedTransfer.h"
#include "platform/linux/HeadlessWebView.h"

#include <algorithm>

namespace morvane {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

ShellPageProxy::ShellPageProxy(std::vector<std::string> origins) {
    for (auto& o : origins) {
        auto origin = originOf(o);
        if (origin && !proxied(*origin))
            origins_.push_back(*origin);
    }
}

std::optional<std::string> ShellPageProxy::originOf(const std::string& url) {
    // The host ends the authority: an address with a user part is no origin of ours.
    auto m = Regex::firstMatch("^(https?)://([^/?#@\\s]+)([/?#].*)?$", url);
    if (!m)
        return std::nullopt;
    std::string scheme = lower(m->groups[1]);
    std::string host = lower(m->groups[2]);
    // The default port is written out, so one origin has one spelling.
    if (host.find(':') == std::string::npos || host.back() == ']')
        host += scheme == "https" ? ":443" : ":80";
    return scheme + "://" + host;
}

std::vector<std::string> ShellPageProxy::serviceOrigins(const Settings& settings) {
    std::vector<std::string> out;
    for (const std::string& address : {settings.serviceBase(), settings.get("secureHost"), settings.get("storePrefix"),
                                       settings.get("tencentWeiboHost")})
        if (!address.empty())
            out.push_back(address);
    return out;
}

bool ShellPageProxy::proxied(const std::string& origin) const {
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::optional<std::string> ShellPageProxy::pathFor(const std::string& url) const {
    auto origin = originOf(url);
    if (!origin || !proxied(*origin))
        return std::nullopt;
    // Group 1 is the path and query; the fragment is dropped.
    auto m = Regex::firstMatch("^https?://[^/?#]+([^#]*)", url);
    std::string rest = m ? m->groups[1] : "";
    if (rest.empty() || rest[0] != '/')
        rest = "/" + rest;
    const size_t split = origin->find("://");
    return origin->substr(0, split) + "/" + origin->substr(split + 3) + rest;
}

std::optional<std::string> ShellPageProxy::addressOf(const std::string& path) const {
    auto m = Regex::firstMatch("^(https?)/([^/?#]+)(.*)$", path);
    if (!m)
        return std::nullopt;
    // This is lower-cased to match the stored origins. Those always carry a port, so a path that
    // names a host without one matches nothing.
    const std::string origin = lower(m->groups[1]) + "://" + lower(m->groups[2]);
    if (!proxied(origin))
        return std::nullopt;
    // An empty remainder becomes the root path.
    const std::string rest = m->groups[3].empty() ? "/" : m->groups[3];
    return origin + rest;
}

ShellPageProxy::Reply ShellPageProxy::fetch(const std::string& url, const std::string& userAgent) const {
    Reply reply;
    auto origin = originOf(url);
    if (!origin || !proxied(*origin)) {
        reply.status = 403;
        reply.body = "not a page of the service\n";
        return reply;
    }
    HttpRequest request;
    request.url = url;
    request.timeoutMs = kTimeoutMs;
    request.maxBodyBytes = kMaxBytes;
    request.followRedirects = false;
    request.headers["User-Agent"] = userAgent;
    const HttpResponse response = boundedTransfer(request);
    // Status 0 marks a failed transfer; the reply keeps its default 502 and plain-text type.
    if (response.status == 0) {
        reply.body = "the page could not be fetched: " + response.error + "\n";
        return reply;
    }
    auto location = response.headers.find("Location");
    if (response.status >= 300 && response.status < 400 && location != response.headers.end()) {
        const std::string target = HeadlessWebView::resolveAddress(url, location->second);
        if (!HeadlessWebView::isWebAddress(target)) {
            // Handed on, a local file's address would be opened with the client's rights.
            reply.status = 403;
            reply.body = "refused: the page moved to an address that is not a web page (" + target + ")\n";
            return reply;
        }
        // A redirect is answered as 200 with movedTo, so the frame receives the target rather than
        // the remote status.
        reply.status = 200;
        reply.movedTo = target;
        return reply;
    }
    reply.status = response.status;
    auto type = response.headers.find("Content-Type");
    // A response without a Content-Type header is served as generic bytes.
    reply.contentType = type != response.headers.end() ? type->second : "application/octet-stream";
    reply.body = response.body;
    return reply;
}

} // namespace morvane
