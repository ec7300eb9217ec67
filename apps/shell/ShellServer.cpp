#include "shell/ShellServer.h"

#include "platform/FileUtil.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "platform/linux/ServerSockets.h"

#include <chrono>
#include <future>
#include <httplib.h>
#include <thread>

namespace morvane {

namespace {

// The message page the message screen writes into the documents folder.
constexpr const char* kMessagePage = "temp.html";

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameSecret(const std::string& a, const std::string& b) {
    // A length mismatch returns at once. For equal lengths, every byte is compared: "ab" against
    // "ac" leaves diff at 'b' ^ 'c' = 1, so the result is false.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string mimeType(const std::filesystem::path& file) {
    // The extension is matched case-sensitively, so ".PNG" is served as application/octet-stream.
    const std::string ext = file.extension().string();
    if (ext == ".html" || ext == ".htm")
        return "text/html; charset=utf-8";
    if (ext == ".js")
        return "text/javascript; charset=utf-8";
    if (ext == ".css")
        return "text/css; charset=utf-8";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".svg")
        return "image/svg+xml";
    if (ext == ".json")
        return "application/json";
    return "application/octet-stream";
}

void commonHeaders(httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    // The token is in the shell's address: no request may carry it on as a referrer.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
}

void refuse(httplib::Response& res, int status, const std::string& why) {
    commonHeaders(res);
    res.set_header("Content-Security-Policy", ShellServer::kAppPolicy);
    res.status = status;
    res.set_content(why + "\n", "text/plain; charset=utf-8");
}

void sendJson(httplib::Response& res, const std::optional<nlohmann::json>& body) {
    commonHeaders(res);
    // No value means the run loop did not answer in time, or the posted task failed to give one.
    if (!body) {
        res.status = 503;
        res.set_content(R"({"error":"the client is busy"})", "application/json");
        return;
    }
    res.set_content(body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// Each segment of a relative path percent-encoded as a URL path.
std::string encodePath(const std::string& path) {
    std::string out;
    size_t start = 0;
    // Each segment between slashes is encoded on its own, and the slashes are kept. For "wap1/a
    // b.html", the first pass encodes "wap1" and adds '/', the second encodes "a b.html" and stops
    // at npos.
    for (size_t slash = path.find('/');; slash = path.find('/', start)) {
        out += text::encodeURL(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

} // namespace

ShellServer::ShellServer(RunLoop& loop, ShellChannel& channel, std::filesystem::path assets,
                         std::filesystem::path documents)
    : loop_(loop), channel_(channel), assets_(std::move(assets)), documents_(std::move(documents)),
      token_(randomHex(16)), frameKey_(randomHex(16)) {}

ShellServer::~ShellServer() {
    stop();
}

std::string ShellServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

std::optional<CameraFrame> ShellServer::frameFromGrey(const std::string& grey, int width, int height) {
    // Each side must be 1 to 4096, and the body exactly width × height bytes. The product is taken
    // in size_t so it cannot overflow int.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || grey.size() != size_t(width) * size_t(height))
        return std::nullopt;
    CameraFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerRow = width * 4;
    frame.bgra.resize(grey.size() * 4);
    uint8_t* out = frame.bgra.data();
    // Every grey byte becomes blue, green and red, with alpha 255. A 2×2 frame of 4 bytes becomes
    // 16 bytes, with bytesPerRow 8.
    for (unsigned char g : grey) {
        out[0] = out[1] = out[2] = g;
        out[3] = 255;
        out += 4;
    }
    return frame;
}

std::optional<std::string> ShellServer::frameUrl(const std::string& fileUrl) const {
    const std::string scheme = "file://";
    if (fileUrl.rfind(scheme, 0) != 0) {
        // Addresses that are not file URLs are served only when the proxy has a path for them.
        auto proxied = proxy_.pathFor(fileUrl);
        return proxied ? std::optional<std::string>("/proxy/" + frameKey_ + "/" + *proxied) : std::nullopt;
    }
    std::string path = fileUrl.substr(scheme.size());
    std::string rest;
    // The query or fragment is cut off before decoding and put back, unchanged, after re-encoding.
    if (auto cut = path.find_first_of("?#"); cut != std::string::npos) {
        rest = path.substr(cut);
        path.erase(cut);
    }
    const std::string decoded = text::percentDecode(path).value_or(path);
    const auto relative = std::filesystem::path(decoded).lexically_relative(documents_.lexically_normal());
    // The file must lie under the documents folder: an empty result, a leading "..", or a
    // rejection by confinedPath gives nothing.
    if (relative.empty() || *relative.begin() == ".." || !confinedPath(documents_, relative.string()))
        return std::nullopt;
    return "/frame/" + frameKey_ + "/" + encodePath(relative.generic_string()) + rest;
}

bool ShellServer::hostAllowed(const httplib::Request& req, bool anyOrigin) const {
    // A page of another site that made its name resolve to this machine still names its
    // own host: it is refused here before any token is looked at.
    const std::string port = ":" + std::to_string(port_);
    const std::string host = req.get_header_value("Host");
    if (host != "127.0.0.1" + port && host != "localhost" + port)
        return false;
    if (!anyOrigin && req.has_header("Origin")) {
        const std::string origin = req.get_header_value("Origin");
        if (origin != "http://127.0.0.1" + port && origin != "http://localhost" + port)
            return false;
    }
    return true;
}

bool ShellServer::allowed(const httplib::Request& req) const {
    if (!hostAllowed(req))
        return false;
    // A non-empty header wins; otherwise the token comes from the query.
    std::string given = req.get_header_value("X-Morvane-Token");
    if (given.empty())
        given = req.get_param_value("token");
    return sameSecret(given, token_);
}

std::optional<nlohmann::json> ShellServer::onLoop(std::function<nlohmann::json()> work, int timeoutMs) {
    // The promise is shared, so the posted task can still set it after a time-out has returned
    // here. The work then runs later, and its answer is dropped.
    auto promise = std::make_shared<std::promise<nlohmann::json>>();
    auto future = promise->get_future();
    loop_.post([promise, work = std::move(work)] {
        try {
            promise->set_value(work());
        } catch (const std::exception& e) {
            // An exception from the work becomes an {"error": ...} answer, not a failure.
            promise->set_value(nlohmann::json{{"error", e.what()}});
        }
    });
    if (future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return std::nullopt;
    try {
        return future.get();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ShellServer::start(int port, std::string& error) {
    server_ = std::make_unique<httplib::Server>();
    server_->set_payload_max_length(kMaxBody);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    // Event streams hold a worker each: room for several tabs beside the ordinary requests.
    server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
    setUpServerSockets(*server_);
    routes();
    // Port 0 binds any free port. Otherwise a failed bind gives -1, which the check below turns
    // into an error.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " (in use or not allowed)";
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() before the server listens would not reach it, and its thread would never
    // end: start() returns once the server runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (server_->is_running())
        return true;
    error = "the server on 127.0.0.1:" + std::to_string(port_) + " did not start";
    stop();
    port_ = 0;
    return false;
}

void ShellServer::stop() {
    // Closing the channel first makes each event stream's provider see closed on its next turn and
    // end, which frees its worker before the join.
    channel_.close();
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

void ShellServer::routes() {
    httplib::Server& s = *server_;
    // Every request passes the gate first; the page frame's files carry their own key.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string framePrefix = "/frame/" + frameKey_ + "/";
        // Frame and proxy paths are handled before the token check, because pages in the frame do
        // not know the token.
        if (req.path.rfind("/frame/", 0) == 0) {
            // A sandboxed page has no origin of its own: its requests say "null".
            if (!hostAllowed(req, true) || req.path.rfind(framePrefix, 0) != 0 || req.method != "GET") {
                refuse(res, 403, "forbidden");
                return httplib::Server::HandlerResponse::Handled;
            }
            serveFrameFile(req, res, req.path.substr(framePrefix.size()));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/proxy/", 0) == 0) {
            // The proxy's address is the raw one: an escaped path or query goes on unchanged.
            const std::string proxyPrefix = "/proxy/" + frameKey_ + "/";
            // The raw target is compared, not the decoded path, so the key must appear unescaped.
            if (!hostAllowed(req, true) || req.target.rfind(proxyPrefix, 0) != 0 || req.method != "GET") {
                refuse(res, 403, "forbidden");
                return httplib::Server::HandlerResponse::Handled;
            }
            serveProxied(req, res, req.target.substr(proxyPrefix.size()));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!allowed(req)) {
            refuse(res, 403, "forbidden: this shell's address with its token is printed where it was started");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        auto page = readFile(assets_ / "index.html");
        if (!page) {
            refuse(res, 500, "the shell's page is missing from " + assets_.string());
            return;
        }
        commonHeaders(res);
        res.set_header("Content-Security-Policy", kAppPolicy);
        // The page receives the token in its text, so its script can send it with each request.
        res.set_content(text::replaceAll(*page, "{{TOKEN}}", token_), "text/html; charset=utf-8");
    });
    // The pattern allows only lower-case letters, digits and hyphens with four extensions, so no
    // slash or ".." reaches the assets folder.
    s.Get(R"(/app/([a-z0-9-]+\.(js|css|png|svg)))", [this](const httplib::Request& req, httplib::Response& res) {
        const auto body = readFile(assets_ / req.matches[1].str());
        if (!body) {
            refuse(res, 404, "not found");
            return;
        }
        commonHeaders(res);
        res.set_header("Content-Security-Policy", kAppPolicy);
        res.set_content(*body, mimeType(req.matches[1].str()));
    });
    s.Get("/events", [this](const httplib::Request& req, httplib::Response& res) { streamEvents(req, res); });
    s.Post("/api/input", [this](const httplib::Request& req, httplib::Response& res) {
        auto input = nlohmann::json::parse(req.body, nullptr, false);
        if (!input.is_object() || !onInput) {
            refuse(res, 400, "an input is a JSON object");
            return;
        }
        sendJson(res, onLoop([this, input] { return onInput(input); }, 10000));
    });
    s.Post("/api/frame", [this](const httplib::Request& req, httplib::Response& res) {
        int width = 0, height = 0;
        try {
            // An unparsable w or h leaves 0, which frameFromGrey refuses.
            width = std::stoi(req.get_param_value("w"));
            height = std::stoi(req.get_param_value("h"));
        } catch (const std::exception&) {
        }
        auto frame = frameFromGrey(req.body, width, height);
        if (!frame || !onFrame) {
            refuse(res, 400, "a frame is w × h grey bytes");
            return;
        }
        // One frame in flight: one that comes while the last is handled is dropped, as
        // the camera drops late frames.
        if (frameBusy_.exchange(true)) {
            sendJson(res, nlohmann::json{{"dropped", true}});
            return;
        }
        auto shared = std::make_shared<CameraFrame>(std::move(*frame));
        sendJson(res, onLoop(
                          [this, shared] {
                              auto answer = onFrame(*shared);
                              frameBusy_ = false;
                              return answer;
                          },
                          5000));
    });
    s.Post("/api/picture", [this](const httplib::Request& req, httplib::Response& res) {
        if (!onPicture || req.body.empty()) {
            refuse(res, 400, "a picture is the bytes of a PNG or JPEG file");
            return;
        }
        const std::string name = req.get_param_value("name");
        // The body is copied into shared ownership, because the task may run after this request
        // has been answered.
        auto bytes = std::make_shared<std::string>(req.body);
        sendJson(res, onLoop([this, bytes, name] { return onPicture(*bytes, name); }, 20000));
    });
    s.Post("/api/sound", [this](const httplib::Request& req, httplib::Response& res) {
        if (!onSound || req.body.empty()) {
            refuse(res, 400, "sound is 16-bit PCM samples");
            return;
        }
        auto pcm = std::make_shared<std::string>(req.body);
        sendJson(res, onLoop([this, pcm] { return onSound(*pcm); }, 5000));
    });
    s.Get("/api/recording", [this](const httplib::Request&, httplib::Response& res) {
        auto wave = std::make_shared<std::optional<std::string>>();
        // onLoop's own answer is discarded; the wave travels through the shared optional. A
        // missing callback, a time-out or no recording all give 404.
        const bool answered = recording && onLoop(
                                               [this, wave] {
                                                   *wave = recording();
                                                   return nlohmann::json();
                                               },
                                               5000);
        if (!answered || !*wave) {
            refuse(res, 404, "no recording");
            return;
        }
        commonHeaders(res);
        res.set_content(std::move(**wave), "audio/wav");
    });
}

void ShellServer::streamEvents(const httplib::Request& req, httplib::Response& res) {
    uint64_t after = channel_.lastId();
    bool resumed = false;
    // A Last-Event-ID resumes after that id. Without one, only events newer than the channel's
    // last id are sent, and onConnect is posted. An unparsable id counts as a new connection.
    if (req.has_header("Last-Event-ID")) {
        try {
            after = std::stoull(req.get_header_value("Last-Event-ID"));
            resumed = true;
        } catch (const std::exception&) {
        }
    }
    if (!resumed && onConnect)
        loop_.post([this] { onConnect(); });
    commonHeaders(res);
    auto cursor = std::make_shared<uint64_t>(after);
    res.set_chunked_content_provider("text/event-stream", [this, cursor](size_t, httplib::DataSink& sink) {
        if (channel_.closed())
            return false;
        // Each call waits up to 15 seconds. The cursor advances to the last id written: events 7
        // and 8 leave it at 8.
        const auto events = channel_.waitAfter(*cursor, 15000);
        std::string out;
        for (const auto& e : events) {
            out += "id: " + std::to_string(e.id) + "\ndata: " + e.data + "\n\n";
            *cursor = e.id;
        }
        if (out.empty())
            out = ": idle\n\n"; // keeps the connection and finds a closed one
        // A failed write means the browser has gone, and returning false ends the stream.
        return sink.write(out.data(), out.size());
    });
}

void ShellServer::serveFrameFile(const httplib::Request&, httplib::Response& res, const std::string& relative) {
    if (relative == kFrameScript) {
        const auto script = readFile(assets_ / "frame.js");
        if (!script) {
            refuse(res, 404, "not found");
            return;
        }
        commonHeaders(res);
        res.set_content(*script, "text/javascript; charset=utf-8");
        return;
    }
    // Only the resource caches ("wap..." folders) and the message page the client writes
    // ("temp.html", its text escaped) are pages; the databases and the preferences beside
    // them are not served.
    const auto file = confinedPath(documents_, relative);
    // The first segment is taken after normalising. "wap1/../db.sqlite" becomes "db.sqlite", whose
    // folder does not start with "wap", so it is refused.
    const std::string folder = std::filesystem::path(relative).lexically_normal().begin()->string();
    const bool page = folder.rfind("wap", 0) == 0 || relative == kMessagePage;
    if (!file || !page || !std::filesystem::is_regular_file(*file)) {
        refuse(res, 404, "not found");
        return;
    }
    auto body = readFile(*file);
    if (!body) {
        refuse(res, 404, "not found");
        return;
    }
    framePage(res, 200, std::move(*body), mimeType(*file));
}

void ShellServer::framePage(httplib::Response& res, int status, std::string body, const std::string& type) const {
    commonHeaders(res);
    res.set_header("Content-Security-Policy", kFramePolicy);
    if (type.rfind("text/html", 0) == 0) {
        // The helper that hands the page's commands to the shell runs before the page's
        // own scripts.
        const std::string helper = "<script src=\"/frame/" + frameKey_ + "/" + kFrameScript + "\"></script>";
        // The match is case-sensitive. A page whose head tag is "<HEAD>" gets the helper at its
        // very start.
        const auto head = body.find("<head>");
        if (head == std::string::npos)
            body.insert(0, helper);
        else
            body.insert(head + 6, helper);
    }
    res.status = status;
    res.set_content(body, type);
}

void ShellServer::serveProxied(const httplib::Request&, httplib::Response& res, const std::string& path) {
    // The path must map back to an address the proxy knows; otherwise the request is refused.
    const auto url = proxy_.addressOf(path);
    if (!url) {
        refuse(res, 403, "not a page of the service");
        return;
    }
    if (pageCopy) {
        // A copy the client holds is served first. If it is missing, not a string, or late past 5
        // seconds, the page is fetched.
        auto copy = onLoop(
            [this, url] {
                auto text = pageCopy(*url);
                return text ? nlohmann::json(*text) : nlohmann::json();
            },
            5000);
        if (copy && copy->is_string()) {
            framePage(res, 200, copy->get<std::string>(), "text/html; charset=utf-8");
            return;
        }
    }
    ShellPageProxy::Reply reply = proxy_.fetch(*url, userAgent);
    if (reply.movedTo) {
        // The frame hands the new address to the client, which decides as for a link.
        std::string target = nlohmann::json(*reply.movedTo).dump();
        // Escaping '<' keeps a "</script>" in the address from ending the script early.
        target = text::replaceAll(target, "<", "\\u003c");
        framePage(res, 200,
                  "<!DOCTYPE html><html><head></head><body><script>window.morvaneClient(" + target +
                      ");</script></body></html>",
                  "text/html; charset=utf-8");
        return;
    }
    // Otherwise the reply goes into the frame with its own status, body and content type.
    framePage(res, reply.status, std::move(reply.body), reply.contentType);
}

} // namespace morvane
