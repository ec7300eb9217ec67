#pragma once
#include "platform/CameraFrame.h"
#include "platform/RunLoop.h"
#include "shell/ShellChannel.h"
#include "shell/ShellPageProxy.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace morvane {

// The browser shell's web server on 127.0.0.1. It serves the shell's own page and
// assets, the live channel (an event stream of the controllers' events, and POSTs of
// the user's taps, answers, camera frames and pictures) and the result pages of the
// resource caches for the sandboxed page frame, and the pages of the service's hosts
// through its page proxy for the same frame.
//
// Every request needs the run's random token (query "token" or header "X-Morvane-Token"),
// a Host of this server and, when it carries one, an Origin of this server; anything
// else gets 403. Page-frame files are read with a second random key in their path,
// which opens only the cache folders, never the live channel. Every page carries a
// Content-Security-Policy. Work reaches the controllers only on the run loop.
class ShellServer {
public:
    // `assets`: the shell's page files; `documents`: the folder of the resource caches.
    ShellServer(RunLoop& loop, ShellChannel& channel, std::filesystem::path assets, std::filesystem::path documents);
    ~ShellServer();
    ShellServer(const ShellServer&) = delete;
    ShellServer& operator=(const ShellServer&) = delete;

    // Binds 127.0.0.1 (port 0: a free one) and serves on a thread; false with `error`.
    bool start(int port, std::string& error);
    void stop();
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // The address to open: http://127.0.0.1:PORT/?token=TOKEN.
    std::string address() const;
    // A file:// address inside the documents folder, or an address of a proxied service
    // host, as the page frame loads it; nothing for any other address.
    std::optional<std::string> frameUrl(const std::string& url) const;
    // The service hosts whose pages the frame shows (set before start).
    void setProxy(ShellPageProxy proxy) { proxy_ = std::move(proxy); }

    // Run on the loop, answered in the reply (nothing: the loop did not answer in time).
    std::function<nlohmann::json(const nlohmann::json& input)> onInput;
    std::function<nlohmann::json(const CameraFrame& frame)> onFrame;
    std::function<nlohmann::json(const std::string& bytes, const std::string& name)> onPicture;
    // Samples of the browser's microphone (16-bit little-endian PCM).
    std::function<nlohmann::json(const std::string& pcm)> onSound;
    // The recording to play in the browser (a WAV file); nothing when there is none.
    std::function<std::optional<std::string>()> recording;
    // A browser opened the live channel afresh (it needs the whole state).
    std::function<void()> onConnect;
    // Run on the loop: the text of a page the client's own copy has loaded from `url`,
    // so the frame shows that copy (a form's answer is not asked for twice).
    std::function<std::optional<std::string>(const std::string& url)> pageCopy;
    // The user agent the proxy sends.
    std::string userAgent = "Mozilla/5.0 (X11; Linux) MorvaneShell/1.0";

    static constexpr const char* kAppPolicy =
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
        "media-src 'self' blob: mediastream:; connect-src 'self'; frame-src 'self'; base-uri 'none'; "
        "form-action 'none'; frame-ancestors 'none'";
    // Result pages: their own inline scripts and the scripts the controllers run in them,
    // nothing fetched from elsewhere, and a sandbox even when opened on their own.
    static constexpr const char* kFramePolicy =
        "default-src 'none'; script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' data:; font-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'self'; "
        "sandbox allow-scripts";
    static constexpr const char* kFrameScript = ".morvane-frame.js";
    // Bigger frames or pictures are refused.
    static constexpr size_t kMaxBody = 16 * 1024 * 1024;

    // A grey picture of width × height as the camera's BGRA frame; nothing when the size
    // does not match.
    static std::optional<CameraFrame> frameFromGrey(const std::string& grey, int width, int height);

private:
    bool allowed(const httplib::Request& req) const;
    bool hostAllowed(const httplib::Request& req, bool anyOrigin = false) const;
    std::optional<nlohmann::json> onLoop(std::function<nlohmann::json()> work, int timeoutMs);
    void routes();
    void serveFrameFile(const httplib::Request& req, httplib::Response& res, const std::string& relative);
    void serveProxied(const httplib::Request& req, httplib::Response& res, const std::string& path);
    void framePage(httplib::Response& res, int status, std::string body, const std::string& type) const;
    void streamEvents(const httplib::Request& req, httplib::Response& res);

    RunLoop& loop_;
    ShellChannel& channel_;
    std::filesystem::path assets_;
    std::filesystem::path documents_;
    ShellPageProxy proxy_;
    std::string token_;
    std::string frameKey_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> frameBusy_{false};
};

} // namespace morvane
