// A result page loaded from a server: the command reports only after the load has ended,
// so a slow page still gives the history its title and a refused one its alert.
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace morvane::test;

namespace {

// A marketing code's page lives on the secure page host.
nlohmann::json openMarketingCode(const std::filesystem::path& home, const std::string& secureHost) {
    auto r = runCli({"--home", home.string(), "--json", "open", "--from-scan", "ZQ_M_ab1234"}, "",
                    {{"MORVANEQR_SECURE_HOST", secureHost}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// A loopback port that was free a moment ago and has nobody listening on it.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool hasNetworkAlert(const nlohmann::json& out) {
    for (const auto& e : out["events"])
        if (e.value("event", "") == "dialog" && e.value("message", "") == "网络挂了")
            return true;
    return false;
}

} // namespace

TEST(RemotePageCli, ASlowPageStillNamesTheHistoryRow) {
    httplib::Server server;
    server.Get(R"(/loganal/.*)", [](const httplib::Request&, httplib::Response& res) {
        // The answer comes well after the command has nothing else left to do.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        res.set_content("<html><head><title>春季新品</title></head><body>ok</body></html>", "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    auto home = makeTempDir();
    auto out = openMarketingCode(home, "http://127.0.0.1:" + std::to_string(port));
    server.stop();
    serving.join();

    EXPECT_EQ(out["storedSummary"], "春季新品") << out.dump(2);
    EXPECT_FALSE(hasNetworkAlert(out));
    std::filesystem::remove_all(home);
}

TEST(RemotePageCli, ARefusedPageAlertsAndFinalisesTheSummary) {
    const int port = closedPort();
    ASSERT_GT(port, 0);
    auto home = makeTempDir();
    auto out = openMarketingCode(home, "http://127.0.0.1:" + std::to_string(port));

    EXPECT_TRUE(hasNetworkAlert(out)) << out.dump(2);
    EXPECT_EQ(out["storedSummary"], "网址:");
    std::filesystem::remove_all(home);
}
