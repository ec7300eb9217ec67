// Replies on kept-alive connections and ordinary requests beside open push streams.
// 1. 50 requests one after another on one kept-alive connection to the reference service
//    (a resource file) and to the browser shell's server (its page), against the same
//    requests to a bare cpp-httplib server that answers at once (the floor). A server that
//    leaves its replies waiting for the peer's delayed acknowledgement takes some 40 ms each.
// 2. A resource request's latency with 1,000 push streams open, against the same service
//    idle (target: within 2x). The update check is not the probe: it writes a report to the
//    service's SQLite file, whose sync dominates and varies its time.
// Run: build/bench/keepalive_bench
#include "DoviStore.h"
#include "PushPaths.h"
#include "PushStore.h"
#include "ReferenceService.h"
#include "ReportStore.h"
#include "ScratchFolder.h"
#include "platform/FileUtil.h"
#include "platform/linux/ServerSockets.h"
#include "shell/ShellChannel.h"
#include "shell/ShellServer.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace morvane;
namespace fs = std::filesystem;

namespace {

constexpr int kStreams = 1000;
const char* kPage = "/loganal/resource/page.html";
const std::string kPageText = "<html>page</html>";

struct Service {
    std::shared_ptr<service::PushStore> pushes;
    std::unique_ptr<service::ReferenceService> server;
    std::thread thread;
    int port = 0;
    Service() {
        const fs::path dir = scratchFolder("keepalive-bench");
        fs::create_directories(dir / "ruleset");
        writeFileAtomic(dir / "ruleset" / "ruleset.json", R"({"version": 5, "regularContentList": []})");
        writeFileAtomic(dir / "ruleset" / "page.html", kPageText);
        const fs::path db = dir / "service.sqlite";
        server = std::make_unique<service::ReferenceService>(dir / "ruleset", service::ReportStore::open(db),
                                                             service::DoviStore::open(db));
        pushes = service::PushStore::open(db);
        server->addPaths(std::make_unique<service::PushPaths>(pushes));
        port = server->bind("127.0.0.1", 0);
        thread = std::thread([this] { server->listen(); });
    }
    ~Service() {
        server->stop();
        thread.join();
    }
};

Service& service() {
    static Service s;
    return s;
}

// One request per iteration on one kept-alive connection; the time is the request's.
void measure(benchmark::State& state, httplib::Client& client, const std::function<bool(httplib::Client&)>& send) {
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state)
        if (!send(client)) {
            state.SkipWithError("a request failed");
            break;
        }
}

void BM_ServiceResourceKeptAlive(benchmark::State& state) {
    httplib::Client client("127.0.0.1", service().port);
    measure(state, client, [](httplib::Client& c) {
        auto r = c.Get(kPage);
        return r && r->body == kPageText;
    });
}
BENCHMARK(BM_ServiceResourceKeptAlive)->Iterations(50)->Unit(benchmark::kMicrosecond);

void BM_ShellPageKeptAlive(benchmark::State& state) {
    const fs::path assets = scratchFolder("keepalive-bench") / "shell";
    writeFileAtomic(assets / "index.html", "<html><meta name=t content=\"{{TOKEN}}\"></html>");
    RunLoop loop;
    ShellChannel channel;
    ShellServer shell(loop, channel, assets, assets);
    std::string error;
    if (!shell.start(0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    httplib::Client client("127.0.0.1", shell.port());
    const httplib::Headers token{{"X-Morvane-Token", shell.token()}};
    measure(state, client, [&](httplib::Client& c) {
        auto r = c.Get("/", token);
        return r && r->status == 200;
    });
    shell.stop();
}
BENCHMARK(BM_ShellPageKeptAlive)->Iterations(50)->Unit(benchmark::kMicrosecond);

// The peer: a bare server answering a constant at once.
void BM_PeerBareServerKeptAlive(benchmark::State& state) {
    httplib::Server bare;
    setUpServerSockets(bare);
    bare.Get(kPage, [](const httplib::Request&, httplib::Response& res) { res.set_content(kPageText, "text/html"); });
    const int port = bare.bind_to_any_port("127.0.0.1");
    std::thread t([&] { bare.listen_after_bind(); });
    httplib::Client client("127.0.0.1", port);
    measure(state, client, [](httplib::Client& c) {
        auto r = c.Get(kPage);
        return r && r->body == kPageText;
    });
    bare.stop();
    t.join();
}
BENCHMARK(BM_PeerBareServerKeptAlive)->Iterations(50)->Unit(benchmark::kMicrosecond);

// Opens a push stream by hand and leaves it open; -1 when it was not accepted.
int openStream(int port, const std::string& token) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request =
        "GET /loganal/messagepush/stream?deviceToken=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    char head[12] = {};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::write(fd, request.data(), request.size()) != ssize_t(request.size()) ||
        ::recv(fd, head, sizeof head, MSG_WAITALL) != ssize_t(sizeof head) || std::string(head + 9, 3) != "200") {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A resource request, idle (range 0) and with 1,000 streams open (range 1).
void BM_ServiceResourceBesideStreams(benchmark::State& state) {
    Service& s = service();
    std::vector<int> streams;
    if (state.range(0) == 1) {
        for (int i = 0; i < kStreams; ++i) {
            char token[65];
            std::snprintf(token, sizeof token, "%064x", i / 4);
            if (i % 4 == 0)
                s.pushes->registerToken("bench", token);
            const int fd = openStream(s.port, token);
            if (fd < 0) {
                state.SkipWithError("a stream was not accepted");
                break;
            }
            streams.push_back(fd);
        }
    }
    httplib::Client client("127.0.0.1", s.port);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10);
    for (auto _ : state) {
        auto r = client.Get(kPage);
        if (!r || r->body != kPageText) {
            state.SkipWithError("the request failed");
            break;
        }
    }
    state.counters["streams"] = double(streams.size());
    for (int fd : streams)
        ::close(fd);
}
BENCHMARK(BM_ServiceResourceBesideStreams)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Two descriptors a stream (both ends in this process) and a few more.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4 * kStreams + 256);
    setrlimit(RLIMIT_NOFILE, &files);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
