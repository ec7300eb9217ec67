/*
 * Tests the shell server's page proxy against a real loopback HTTP service. Allowed origins get a
 * frame address under /proxy/ that carries a per-server key but not the shell's token; fetching it
 * returns the service's reply with the frame helper script injected, a frame policy that
 * policyFaults accepts, and none of the browser's cookie, referrer, token or origin headers passed
 * on. A redirect is handed to the client from a script in the reply, an oversized reply or a file
 * redirect is refused, and every other proxy request gets 403. A last test checks how
 * HeadlessWebView resolves redirect locations against the page address.
 */
#include "shell/ContentPolicy.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "platform/linux/HeadlessWebView.h"
#include "shell/ShellServer.h"

#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace morvane;
using namespace morvane::test;

namespace {

// A service on loopback beside a shell server that proxies it: a page with a link, a
// page that moves within the service and one that moves to another site, a reply beyond
// the proxy's limit. The service records the headers of what it was asked.
class ShellPageProxyTest : public HomeTest {
protected:
    void SetUp() override {
        service.Get("/loganal/page.html", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The handler runs on the service's thread while tests read asked on theirs, hence
                // the mutex.
                std::lock_guard<std::mutex> lock(mutex);
                asked.push_back(req.headers);
            }
            // A cookie the test expects the proxy to strip from its reply.
            res.set_header("Set-Cookie", "session=1");
            // The echoed q shows whether a percent-encoded query reached the service unchanged.
            res.set_content("<html><head><title>服务</title></head><a href=\"next.html?a=%20\">next</a>" +
                                req.get_param_value("q") + "</html>",
                            "text/html; charset=utf-8");
        });
        service.Get("/loganal/logo.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\x89PNG", 4), "image/png");
        });
        service.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loganal/page.html?q=moved");
        });
        service.Get("/away", [](const httplib::Request&, httplib::Response& res) {
            // The location contains a closing script tag, which the hand-off script must carry
            // escaped.
            res.set_redirect("http://www.morvane.com/qqweibo/callback?code=c1&openid=o1</script>");
        });
        service.Get("/tofile",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        service.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One byte over the proxy's limit, enough to be refused.
            res.set_content(std::string(size_t(ShellPageProxy::kMaxBytes) + 1, 'x'), "text/plain");
        });
        // Binding first and spinning until the service is running keeps a test from asking before
        // the service accepts.
        servicePort = service.bind_to_any_port("127.0.0.1");
        serviceThread = std::thread([this] { service.listen_after_bind(); });
        while (!service.is_running())
            std::this_thread::yield();

        // A helper file in the assets folder the server is built with.
        writeFileAtomic(assets / "frame.js", "/* helper */");
        // Only the service's origin and the https example origin may be proxied.
        server.setProxy(ShellPageProxy({origin(), "https://secure.example"}));
        std::string error;
        // Port 0 lets the server pick a free port, read back through server.port().
        ASSERT_TRUE(server.start(0, error)) << error;
    }
    void TearDown() override {
        // The shell server stops before the service, and the service thread can be joined only
        // after stop ends its listen.
        server.stop();
        service.stop();
        serviceThread.join();
        std::filesystem::remove_all(assets);
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(servicePort); }
    // The frame address for an absolute URL, or an empty string when the URL is not allowed.
    std::string src(const std::string& pathAndQuery) {
        auto s = server.frameUrl(origin() + pathAndQuery);
        return s ? *s : "";
    }
    // A request whose reply may wait for the run loop, which this thread runs meanwhile.
    httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
        RunLoop& loop = home.env().loop();
        auto promise = std::make_shared<std::promise<httplib::Result>>();
        auto answered = promise->get_future();
        // The client runs on its own thread because the reply may wait for the run loop this
        // thread drives; the empty task posted after the answer wakes the loop so runUntil checks
        // the future again.
        std::thread client([this, &loop, path, headers, promise] {
            httplib::Client c("127.0.0.1", server.port());
            promise->set_value(c.Get(path.c_str(), headers));
            loop.post([] {});
        });
        loop.runUntil([&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
        client.join();
        return answered.get();
    }

    httplib::Server service;
    int servicePort = 0;
    std::thread serviceThread;
    std::mutex mutex;
    std::vector<httplib::Headers> asked;
    std::filesystem::path assets = makeTempDir("shell-proxy-assets");
    ShellChannel channel;
    ShellServer server{home.env().loop(), channel, assets, home.env().paths().documents};
};

} // namespace

TEST_F(ShellPageProxyTest, OnlyTheServiceHostsGetAFrameAddressWithoutTheToken) {
    // The fragment is dropped and the query stays escaped inside the /http/host:port/path form.
    const std::string page = src("/loganal/page.html?q=%E4%B8%AD#top");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.rfind("/proxy/", 0), 0u);
    EXPECT_EQ(page.find(server.token()), std::string::npos) << "the page frame never learns the token";
    EXPECT_NE(page.find("/http/127.0.0.1:" + std::to_string(servicePort) + "/loganal/page.html?q=%E4%B8%AD"),
              std::string::npos);
    // Host names compare without regard to case.
    EXPECT_TRUE(server.frameUrl("https://SECURE.example/pay"));
    // Refused: another port, https on the http origin, http on the https origin, another scheme,
    // and an address with user info.
    for (const std::string& foreign : {std::string("http://127.0.0.1:1/loganal/page.html"),
                                       std::string("https://127.0.0.1:") + std::to_string(servicePort) + "/",
                                       std::string("http://secure.example/pay"), std::string("ftp://secure.example/"),
                                       std::string("http://user@127.0.0.1:") + std::to_string(servicePort) + "/"})
        EXPECT_FALSE(server.frameUrl(foreign)) << foreign;
}

TEST_F(ShellPageProxyTest, AServicePageComesWithTheHelperTheSandboxAndNothingOfTheBrowsersRequest) {
    // The browser's cookie, referrer and the shell token are sent to check that none of them
    // travels on.
    auto res = get(src("/loganal/page.html?q=%E4%B8%AD"),
                   {{"Cookie", "shell=1"}, {"Referer", server.address()}, {"X-Morvane-Token", server.token()}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // With frame true the policy must sandbox scripts alone and allow no connections.
    EXPECT_EQ(policyFaults(res->get_header_value("Content-Security-Policy"), true), std::vector<std::string>{});
    EXPECT_FALSE(res->has_header("Set-Cookie"));
    EXPECT_NE(res->body.find(ShellServer::kFrameScript), std::string::npos);
    EXPECT_NE(res->body.find("中</html>"), std::string::npos) << "the escaped query reaches the service unchanged";
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(asked.size(), 1u);
    // None of these request headers reaches the service.
    for (const char* header : {"Cookie", "Referer", "X-Morvane-Token", "Origin"})
        EXPECT_EQ(asked[0].count(header), 0u) << header;

    // A picture passes as it is, with its type.
    auto logo = get(src("/loganal/logo.png"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(logo->body, std::string("\x89PNG", 4));
}

TEST_F(ShellPageProxyTest, AMovedPageIsHandedToTheClientAndAnOversizedOneIsRefused) {
    struct Case {
        std::string path;
        std::string handed; // the address the frame hands on; "" for none
        int status;
    };
    const std::vector<Case> cases{
        {"/moved", "\"" + origin() + "/loganal/page.html?q=moved\"", 200},
        // Another site's address ends up with the client too, and cannot end the script.
        {"/away", "\"http://www.morvane.com/qqweibo/callback?code=c1&openid=o1\\u003c/script>\"", 200},
        {"/big", "", 502},
        // A local file's address is refused, not handed on.
        {"/tofile", "", 403},
    };
    for (const auto& k : cases) {
        auto res = get(src(k.path));
        ASSERT_TRUE(res) << k.path;
        EXPECT_EQ(res->status, k.status) << k.path;
        EXPECT_EQ(policyFaults(res->get_header_value("Content-Security-Policy"), true), std::vector<std::string>{})
            << k.path;
        if (!k.handed.empty())
            EXPECT_NE(res->body.find("window.morvaneClient(" + k.handed + ")"), std::string::npos) << res->body;
        else
            EXPECT_EQ(res->body.find("window.morvaneClient"), std::string::npos) << k.path;
    }
}

TEST_F(ShellPageProxyTest, ThePageTheClientLoadedIsServedFromItsCopy) {
    const std::string url = origin() + "/loganal/page.html?q=posted";
    // pageCopy supplies the body the client already loaded for exactly this URL, so the proxy
    // serves that copy with the helper instead of asking the service.
    server.pageCopy = [url](const std::string& asked) -> std::optional<std::string> {
        if (asked != url)
            return std::nullopt;
        return "<html><head></head>the answer to the form</html>";
    };
    auto res = get(src("/loganal/page.html?q=posted"));
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("the answer to the form"), std::string::npos);
    EXPECT_NE(res->body.find(ShellServer::kFrameScript), std::string::npos);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(asked.empty()) << "the service is not asked a second time";
}

TEST_F(ShellPageProxyTest, EveryOtherProxyRequestIsRefused) {
    const std::string page = src("/loganal/page.html");
    // The /proxy/<key>/ prefix of a valid frame address, reused to build requests for other hosts
    // and schemes.
    const std::string key = page.substr(0, page.find("/http/") + 1);
    httplib::Client c("127.0.0.1", server.port());
    struct Case {
        const char* what;
        std::function<httplib::Result()> send;
    };
    const std::vector<Case> cases{
        {"a wrong key", [&] { return c.Get("/proxy/0123/http/127.0.0.1/"); }},
        {"a host that is not the service's",
         [&] { return c.Get((key + "http/127.0.0.1:1/loganal/page.html").c_str()); }},
        {"another scheme", [&] { return c.Get((key + "file/etc/passwd").c_str()); }},
        {"a post", [&] { return c.Post(page.c_str(), "a=1", "application/x-www-form-urlencoded"); }},
        {"another host name",
         [&] {
             // The key and path are right but the Host header names another host, which is refused
             // too.
             return c.Get(page.c_str(), httplib::Headers{{"Host", "evil.example:" + std::to_string(server.port())}});
         }},
    };
    for (const auto& k : cases) {
        auto res = k.send();
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, 403) << k.what;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // No refused request reaches the service.
    EXPECT_TRUE(asked.empty());
}

TEST(HeadlessWebViewAddress, RedirectionsResolveAgainstThePageAddress) {
    struct Case {
        const char *base, *location, *expected;
    };
    // A relative path replaces the last segment and drops the query, a host-only base gains a
    // slash, a scheme-relative location keeps the base's scheme, and an absolute location, a
    // client[...] bridge address included, passes unchanged.
    const Case cases[] = {
        {"http://h:1/a/b.html?x", "c.html", "http://h:1/a/c.html"},
        {"http://h:1/a/b.html", "/c", "http://h:1/c"},
        {"http://h:1", "c", "http://h:1/c"},
        {"http://h:1/a/", "?q=1", "http://h:1/a/?q=1"},
        {"https://h/a", "//other/x", "https://other/x"},
        {"http://h/a", "http://client[tel:1]", "http://client[tel:1]"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(HeadlessWebView::resolveAddress(k.base, k.location), k.expected) << k.base << " + " << k.location;
}
