#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

class Settings;

// The pages of the service's own hosts, shown in the shell's sandboxed page frame under
// the shell's address, so that their command links reach the client like those of the
// cached pages. Only the configured origins ("http://host:port") are reached; each fetch
// is a GET without anything of the browser's request (no cookie, no referrer, no token),
// bounded in time and size, and a redirection is not followed here: the frame is told
// where the page moved, and the client decides (another site's address leaves the
// frame). Paths under the proxy read "SCHEME/HOST:PORT/PATH?QUERY".
class ShellPageProxy {
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int64_t kMaxBytes = 4 * 1024 * 1024;

    ShellPageProxy() = default;
    explicit ShellPageProxy(std::vector<std::string> origins);

    // The service host, the secure page host, the shop's address and the microblog
    // platform's host of the settings, as origins.
    static std::vector<std::string> serviceOrigins(const Settings& settings);
    // "http://host:port" of an address; nothing for one that is not http(s).
    static std::optional<std::string> originOf(const std::string& url);

    const std::vector<std::string>& origins() const { return origins_; }
    // The proxy path of an address of a proxied origin; nothing for any other address.
    std::optional<std::string> pathFor(const std::string& url) const;
    // The address behind a proxy path; nothing when it names no proxied origin.
    std::optional<std::string> addressOf(const std::string& path) const;

    struct Reply {
        int status = 502;
        std::string contentType = "text/plain; charset=utf-8";
        std::string body;
        // The page moved: the new address (absolute), for the frame to hand to the client.
        std::optional<std::string> movedTo;
    };
    // Fetches `url` (an address of a proxied origin).
    Reply fetch(const std::string& url, const std::string& userAgent) const;

private:
    bool proxied(const std::string& origin) const;
    std::vector<std::string> origins_;
};

} // namespace morvane
