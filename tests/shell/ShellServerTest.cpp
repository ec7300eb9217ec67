/*
 * Tests ShellServer, the local HTTP server between the browser page and the run loop. The fixture
 * starts one on a port the system chooses. It serves an assets folder holding an index page with a
 * {{TOKEN}} placeholder, and a documents folder holding one cache page beside a file that is not a
 * page. The input and frame handlers answer from the run loop, so a test whose reply needs the
 * loop sends it through reply(). reply() sends on another thread while this thread runs the loop.
 * The tests cover the token, origin and host checks, headers, sound and recording, frame addresses
 * confined to the caches, the dropping of busy frames, grey-to-BGRA conversion, reply latency and
 * port conflicts.
 */
#include "shell/ContentPolicy.h"
#include "support/KeptAlive.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "shell/ShellServer.h"

#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace morvane;
using namespace morvane::test;

namespace {

// A shell server on a free port over a small home: the shell's page and one cached
// result page beside a file that is not a page.
class ShellServerTest : public HomeTest {
protected:
    // Files are written before start, so the first request already finds them.
    void SetUp() override {
        const auto docs = home.env().paths().documents;
        // The placeholder lets a test see that the served page carries the real token in its body.
        writeFileAtomic(assets / "index.html", "<html><meta name=t content=\"{{TOKEN}}\"></html>");
        writeFileAtomic(assets / "frame.js", "/* helper */");
        writeFileAtomic(docs / "wap" / "wap_res" / "text.html", "<html><head><title>文本</title></head></html>");
        // A file in the documents folder that is not a cache page. Its body "secret" must never
        // appear in a frame reply.
        writeFileAtomic(docs / "Preferences.plist", "secret");
        // Echoing the input lets a test read back exactly what reached the loop.
        server.onInput = [](const nlohmann::json& in) { return nlohmann::json{{"echo", in}}; };
        // Counts handled frames in `frames`. The dropping test replaces this handler with its own.
        server.onFrame = [this](const CameraFrame& f) {
            ++frames;
            return nlohmann::json{{"width", f.width}};
        };
        std::string error;
        // Port 0 lets the system pick a free port, which tests read back through port().
        ASSERT_TRUE(server.start(0, error)) << error;
    }
    void TearDown() override {
        // The server is stopped before its asset folder is removed.
        server.stop();
        std::filesystem::remove_all(assets);
    }
    // The token as a query parameter, as the page's address carries it.
    std::string withToken(const std::string& path) { return path + "?token=" + server.token(); }
    // The token in a header, with an Origin only when one is given; an empty argument sends no
    // Origin at all.
    httplib::Headers headers(std::string origin = "") {
        httplib::Headers h{{"X-Morvane-Token", server.token()}};
        if (!origin.empty())
            h.emplace("Origin", origin);
        return h;
    }
    // The server's own origin, the only one its posts accept.
    std::string self() { return "http://127.0.0.1:" + std::to_string(server.port()); }
    // Sends a request whose reply waits for the run loop, which this thread runs meanwhile.
    httplib::Result reply(std::function<httplib::Result()> send) {
        // The promise is shared, so the client thread still holds it if the wait below ends early.
        RunLoop& loop = home.env().loop();
        auto promise = std::make_shared<std::promise<httplib::Result>>();
        auto answered = promise->get_future();
        std::thread client([&loop, send, promise] {
            promise->set_value(send());
            // Without this empty task the loop could sleep on, and runUntil would not re-check the
            // future until its limit of 10000 runs out.
            loop.post([] {}); // wakes the loop to see the reply
        });
        loop.runUntil([&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
        // Joined before get(), so the client thread never outlives `send` or the loop it refers
        // to.
        client.join();
        return answered.get();
    }

    std::filesystem::path assets = makeTempDir("shell-assets");
    ShellChannel channel;
    // Members are built in declaration order, so `assets` and `channel` exist before the server
    // that is given them.
    ShellServer server{home.env().loop(), channel, assets, home.env().paths().documents};
    int frames = 0;
};

} // namespace

// Each case must get 403 and must not carry the token back in its body.
TEST_F(ShellServerTest, EveryRouteRefusesARequestWithoutTheTokenOrFromAnotherSite) {
    httplib::Client c("127.0.0.1", server.port());
    struct Case {
        const char* what;
        std::function<httplib::Result()> send;
    };
    const std::string other = "http://evil.example";
    const std::vector<Case> cases{
        {"page without token", [&] { return c.Get("/"); }},
        {"page with a wrong token", [&] { return c.Get("/?token=0000"); }},
        {"asset without token", [&] { return c.Get("/app/app.js"); }},
        {"event stream without token", [&] { return c.Get("/events"); }},
        {"input without token", [&] { return c.Post("/api/input", "{}", "application/json"); }},
        {"input from another origin", [&] { return c.Post("/api/input", headers(other), "{}", "application/json"); }},
        {"input from a sandboxed frame",
         [&] { return c.Post("/api/input", headers("null"), "{}", "application/json"); }},
        {"event stream from another origin", [&] { return c.Get("/events", headers(other)); }},
        {"page under another host name",
         [&] {
             // Even with the right token, a Host header naming another host is refused.
             return c.Get(withToken("/").c_str(),
                          httplib::Headers{{"Host", "evil.example:" + std::to_string(server.port())}});
         }},
        {"frame file with a wrong key", [&] { return c.Get("/frame/0123/wap/wap_res/text.html"); }},
        {"frame file posted", [&] { return c.Post("/frame/x/wap/wap_res/text.html", "", "text/plain"); }},
        {"sound without token", [&] { return c.Post("/api/sound", "\x01\x02", "application/octet-stream"); }},
        {"recording without token", [&] { return c.Get("/api/recording"); }},
    };
    for (const auto& k : cases) {
        auto res = k.send();
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, 403) << k.what;
        // A refusal must not leak the token that would let the next request through.
        EXPECT_FALSE(res->body.find(server.token()) != std::string::npos) << k.what;
    }
}

TEST_F(ShellServerTest, ThePageCarriesItsPolicyAndTheInputReachesTheLoop) {
    httplib::Client c("127.0.0.1", server.port());
    auto page = c.Get(withToken("/").c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // `false` asks policyFaults to judge the header as the page's policy rather than a frame's; an
    // empty list means it found no faults.
    EXPECT_EQ(policyFaults(page->get_header_value("Content-Security-Policy"), false), std::vector<std::string>{});
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_NE(page->body.find(server.token()), std::string::npos);

    // The answer comes from onInput on the loop, so the post goes through reply().
    auto res =
        reply([&] { return c.Post("/api/input", headers(self()), R"({"type":"tab","index":2})", "application/json"); });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(nlohmann::json::parse(res->body)["echo"]["index"], 2);
}

TEST_F(ShellServerTest, TheMicrophonesSamplesReachTheLoopAndTheRecordingIsServedAsWav) {
    std::string heard;
    std::optional<std::string> recording;
    server.onSound = [&heard](const std::string& pcm) {
        heard += pcm;
        return nlohmann::json{{"ok", true}};
    };
    server.recording = [&recording] { return recording; };
    httplib::Client c("127.0.0.1", server.port());

    // Sent directly: the empty body is refused with 400 without reaching the loop, or this call
    // would wait with no loop running.
    auto empty = c.Post("/api/sound", headers(self()), "", "application/octet-stream");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 400);
    // Built with an explicit length so the leading zero byte is part of the samples rather than
    // ending the string.
    const std::string samples("\x00\x10\xff\x7f", 4);
    auto sent = reply([&] { return c.Post("/api/sound", headers(self()), samples, "application/octet-stream"); });
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200);
    // The handler received the body bytes unchanged.
    EXPECT_EQ(heard, samples);

    // `recording` still holds nullopt here, which the server answers with 404.
    auto none = reply([&] { return c.Get("/api/recording", headers()); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
    // Whatever bytes the hook returns are served as the body, with the audio/wav type.
    recording = std::string("RIFF....WAVE");
    auto wave = reply([&] { return c.Get("/api/recording", headers()); });
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->status, 200);
    EXPECT_EQ(wave->get_header_value("Content-Type"), "audio/wav");
    EXPECT_EQ(wave->body, *recording);
}

TEST_F(ShellServerTest, FramesServeOnlyCachePagesWithTheHelperAndASandbox) {
    const auto docs = home.env().paths().documents;
    const auto src = server.frameUrl("file://" + (docs / "wap/wap_res/text.html").string() + "?raw=a%20b");
    ASSERT_TRUE(src);
    EXPECT_EQ(src->find(server.token()), std::string::npos) << "the page frame never learns the token";
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Get(src->c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(policyFaults(res->get_header_value("Content-Security-Policy"), true), std::vector<std::string>{});
    // The served page carries the helper script as well as its own content.
    EXPECT_NE(res->body.find(ShellServer::kFrameScript), std::string::npos);
    EXPECT_NE(res->body.find("<title>文本</title>"), std::string::npos);

    // Outside the caches, or out of the documents altogether: no address, and no file.
    EXPECT_FALSE(server.frameUrl("file:///etc/passwd"));
    // A path that climbs out of the documents through ".." gives no address, just as a path
    // outside them does.
    EXPECT_FALSE(server.frameUrl("file://" + docs.string() + "/../../etc/passwd"));
    EXPECT_FALSE(server.frameUrl("http://example.com/"));
    // The prefix up to and including the slash before "wap/", for example "/frame/<key>/". It is
    // reused to ask the same key for other files.
    const std::string key = src->substr(0, src->find("/wap/") + 1);
    // A non-cache file, the same file reached through "..", and a missing cache page must all give
    // 404, and none may show the file's contents.
    for (const std::string& path :
         {key + "Preferences.plist", key + "wap/../Preferences.plist", key + "wap/missing.html"}) {
        auto r = c.Get(path.c_str());
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(ShellServerTest, AFrameThatComesWhileAnotherIsHandledIsDropped) {
    httplib::Client first("127.0.0.1", server.port()), second("127.0.0.1", server.port());
    // One grey byte per pixel: 64 × 48 = 3072 bytes for w=64, h=48.
    const std::string grey(64 * 48, '\x80');
    const std::string path = "/api/frame?w=64&h=48";
    // While the loop handles the first frame, a second one arrives.
    std::optional<nlohmann::json> whileBusy;
    // The handler runs on the loop and posts the second frame from inside the first's handling.
    // The server must answer that post itself with "dropped", since the loop is busy.
    server.onFrame = [&](const CameraFrame& f) {
        ++frames;
        if (frames == 1)
            if (auto res = second.Post(path.c_str(), headers(self()), grey, "application/octet-stream"))
                whileBusy = nlohmann::json::parse(res->body);
        return nlohmann::json{{"width", f.width}};
    };
    auto handled = reply([&] { return first.Post(path.c_str(), headers(self()), grey, "application/octet-stream"); });
    ASSERT_TRUE(handled);
    EXPECT_EQ(nlohmann::json::parse(handled->body)["width"], 64);
    ASSERT_TRUE(whileBusy);
    EXPECT_TRUE(whileBusy->value("dropped", false));
    // The dropped frame never reached the handler.
    EXPECT_EQ(frames, 1);

    // Once it is handled, the next one is taken.
    ASSERT_TRUE(reply([&] { return second.Post(path.c_str(), headers(self()), grey, "application/octet-stream"); }));
    EXPECT_EQ(frames, 2);
    // h=47 expects 64 × 47 = 3008 bytes but 3072 arrive. The mismatch is refused with 400 without
    // the loop.
    auto wrongSize = second.Post("/api/frame?w=64&h=47", headers(self()), grey, "application/octet-stream");
    ASSERT_TRUE(wrongSize);
    EXPECT_EQ(wrongSize->status, 400);
}

TEST(ShellServerGrey, AGreyFrameBecomesTheCamerasBgraFrame) {
    // Each grey byte g becomes B,G,R,A = g,g,g,255. Three pixels give a bytesPerRow of 3 × 4 = 12.
    // The byte 0x7f becomes 127,127,127,255.
    auto frame = ShellServer::frameFromGrey(std::string("\x00\x7f\xff", 3), 3, 1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytesPerRow, 12);
    EXPECT_EQ(frame->bgra, (std::vector<uint8_t>{0, 0, 0, 255, 127, 127, 127, 255, 255, 255, 255, 255}));
    // "abc" is 3 bytes but 2 × 2 needs 4, so no frame. A 0 × 0 frame is refused too.
    EXPECT_FALSE(ShellServer::frameFromGrey("abc", 2, 2));
    EXPECT_FALSE(ShellServer::frameFromGrey("", 0, 0));
}

TEST_F(ShellServerTest, RepliesOnAKeptAliveConnectionLeaveAtOnce) {
    httplib::Client c("127.0.0.1", server.port());
    // Keep-alive and no-delay put every request on one connection, which the timing below depends
    // on.
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    const double median = medianMs([&] {
        auto r = c.Get("/", headers());
        return r && r->status == 200;
    });
    ASSERT_GE(median, 0);
    // A reply that waits for a delayed acknowledgement takes 40 ms.
    EXPECT_LT(median, 20) << "median of 50 page requests on one connection, in ms";
}

TEST_F(ShellServerTest, ASecondShellOnAPortInUseFailsNamingIt) {
    ShellChannel otherChannel;
    ShellServer other{home.env().loop(), otherChannel, assets, home.env().paths().documents};
    std::string error;
    // Asking for the port the fixture's server already holds must fail, with an error naming the
    // address and port.
    EXPECT_FALSE(other.start(server.port(), error));
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << error;
}
