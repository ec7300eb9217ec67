// Update subsystem timings, each next to a peer measured in the same run:
// - the first-run install against a bare copy of the same package files (template
//   database and seed files) with std::filesystem;
// - a whole update cycle against the reference service on loopback (1,000 rules, 1,000
//   replacements, 200 resources of 10 kB) against the bare library work of the same
//   volume: the 200 downloads with cpp-httplib and the 2,000 rows in one transaction.
#include "app/Launch.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "store/DB.h"
#include "update/CopyFileTool.h"
#include "update/ResourceCache.h"
#include "update/ResourceCopy.h"
#include "update/UpdateThreads.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;

// Passed to posix_spawn so the service inherits this process's environment.
extern char** environ;

namespace {
// mkdtemp fills in the XXXXXX of t and creates the directory; the path is built from t while t is
// still in scope.
fs::path tempDir(const char* prefix) {
    std::string t = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return ::mkdtemp(t.data());
}

void openClient(const fs::path& home) {
    installClient(Paths::at(home, MORVANE_TEST_RESOURCES));
}

// Progress is ignored; only the end of the copy matters.
struct Quiet : ResourceCopyDelegate {
    bool done = false;
    void changeProgress(double) override {}
    void resourceCopyFinish() override { done = true; }
};

// Starts the first-run copy and spins the loop until it finishes, for at most 60 s, keeping the
// job in scope meanwhile.
void installClient() {
    Quiet quiet;
    auto job = ResourceCopy::install(&quiet);
    env().loop().runUntil([&] { return quiet.done; }, 60000);
}

// Only the install is timed. Each iteration gets a fresh home, and uninstalling and removing it
// stay outside the timed span.
void BM_Install(benchmark::State& state) {
    for (auto _ : state) {
        fs::path home = tempDir("bench-install");
        openClient(home);
        auto start = std::chrono::steady_clock::now();
        installClient();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Environment::uninstall();
        fs::remove_all(home);
    }
}
BENCHMARK(BM_Install)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Peer: copying the package's database template and shop files, nothing else.
void BM_InstallPeer_FileCopy(benchmark::State& state) {
    // Times only the directory creation and the copies, on a fresh home each iteration.
    const fs::path resources = MORVANE_TEST_RESOURCES;
    for (auto _ : state) {
        fs::path home = tempDir("bench-copy");
        auto start = std::chrono::steady_clock::now();
        fs::create_directories(home / "Documents/wap/wap_res/images");
        fs::copy_file(resources / "MorvaneQr.sqlite", home / "Documents/MorvaneQr.sqlite");
        fs::copy(resources / "MorvaneShop.bundle/wap_res", home / "Documents/wap/wap_res", fs::copy_options::recursive);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        fs::remove_all(home);
    }
}
BENCHMARK(BM_InstallPeer_FileCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The rule set of the import: 1,000 rules with one replacement each, 200 pages of 10 kB.
fs::path makeRuleSet() {
    fs::path dir = tempDir("bench-ruleset");
    json rules = json::array(), reps = json::array(), res = json::array();
    // Rule i matches B<i>-<digits>. For example, rule 7 has ^B7-(\d+)$, and its replacement
    // bench-rule-7-r names group 1 as $v$ and points back through regexPid. The 1,000 rules plus
    // 1,000 replacements make the 2,000 rows that the peer inserts.
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "bench-rule-" + std::to_string(i);
        rules.push_back({{"idStr", id},
                         {"regex", "^B" + std::to_string(i) + "-(\\d+)$"},
                         {"ifHasChildRegex", 0},
                         {"htmlContent", "$wap$/p.html?v=$v$"},
                         {"ifHasChildHtml", 0},
                         {"type_en", "text"},
                         {"type_ch", "文本"},
                         {"version", 1},
                         {"summary", "$v$"},
                         {"order", i},
                         {"codetype", "qrcode"},
                         {"htmlURL", ""},
                         {"sortNumber", "1"},
                         {"shareText", ""}});
        reps.push_back({{"idStr", id + "-r"}, {"regexGroupID", 1}, {"regexPid", id}, {"regexReplaceName", "$v$"}});
    }
    const std::string page(10 * 1024, 'p');
    // Each page is 10,240 bytes of 'p', written under wap_res/bench and listed in baseResList with
    // pid "0" and version 1.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "page" + std::to_string(i) + ".html";
        res.push_back({{"id", "bench-res-" + std::to_string(i)},
                       {"pid", "0"},
                       {"type", "wap_res/bench"},
                       {"filename", name},
                       {"version", 1}});
        writeFileAtomic(dir / "wap_res/bench" / name, page);
    }
    writeFileAtomic(
        dir / "ruleset.json",
        json{{"version", 2}, {"regularContentList", rules}, {"insteadRegularList", reps}, {"baseResList", res}}.dump());
    return dir;
}

// Runs the reference service as a child and takes its port from the first line it prints: stdout
// goes to a pipe, and the digits after the last colon are read, e.g. a line ending in :40123 gives
// 40123. pid stays -1 when the spawn fails, and port stays -1, or becomes 0, when no usable line
// arrives; callers treat either as not started.
struct Service {
    pid_t pid = -1;
    int port = -1;
    explicit Service(const fs::path& ruleset) {
        const std::string exe = (fs::path(MORVANE_CLI).parent_path() / "morvaneqr-service").string();
        int out[2];
        if (pipe(out))
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        // The database goes inside the rule-set directory, so removing that directory removes it
        // too.
        std::vector<std::string> args = {
            exe, "--port", "0", "--ruleset", ruleset.string(), "--db", (ruleset / "service.sqlite").string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that the read sees end-of-file if the child exits
        // without a newline, instead of waiting out the poll timeout.
        close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        // Each byte waits at most 10 s; reading stops at the first newline, a timeout or
        // end-of-file.
        while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        if (auto colon = line.rfind(':'); colon != std::string::npos)
            port = std::atoi(line.c_str() + colon + 1);
    }
    // Terminates and reaps the child so that no service outlives the benchmark.
    ~Service() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts one service per run and gives each iteration a fresh client home. Only the span from
// worker.run() to the end of the cycle is timed, and any outcome other than Switched is reported
// as an error.
void BM_UpdateCycle(benchmark::State& state) {
    fs::path ruleset = makeRuleSet();
    Service service(ruleset);
    if (service.port <= 0) {
        state.SkipWithError("the reference service did not start");
        return;
    }
    double levelMs = 0;
    for (auto _ : state) {
        fs::path home = tempDir("bench-update");
        openClient(home);
        // The service host preference is set before both the install and the cycle.
        env().preferences().set("settings.serviceHost", "127.0.0.1:" + std::to_string(service.port));
        installClient();
        // A level spare cache, as on any launch after the first.
        struct Level : CopyFileToolDelegate {
            bool done = false;
            void copyFileFinish() override { done = true; }
            void copyFileError() override { done = true; }
        } level;
        auto copy = CopyFileTool::copyObjectFromMainCache("", "tmp");
        copy->setDelegate(&level);
        copy->beginCopy();
        env().loop().runUntil([&] { return level.done; }, 60000);
        env().preferences().set(ResourceCache::kSyncFlag, true);

        auto& worker = UpdateThreads::shared();
        auto start = std::chrono::steady_clock::now();
        worker.run();
        env().loop().runUntil([&] { return !worker.cycleRunning(); }, 120000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (worker.lastOutcome() != UpdateThreads::Outcome::Switched)
            state.SkipWithError("the update did not switch");
        // The follow-up copy that brings the new spare cache level runs in the background;
        // its end is reported as a counter (time from the start of the cycle).
        env().loop().runUntil([&] { return !worker.busy(); }, 120000);
        // Measured from the same start, so the counter includes the cycle itself.
        levelMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Environment::uninstall();
        fs::remove_all(home);
    }
    // Averaged over the iterations, e.g. 5 runs totalling 2,500 ms report 500.
    state.counters["spare_level_ms"] = levelMs / double(state.iterations());
    fs::remove_all(ruleset);
}
BENCHMARK(BM_UpdateCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Peer: the same volume through the bare libraries: 200 GETs, 2,000 rows in one transaction.
void BM_UpdatePeer_BareLibraries(benchmark::State& state) {
    fs::path ruleset = makeRuleSet();
    Service service(ruleset);
    if (service.port <= 0) {
        state.SkipWithError("the reference service did not start");
        return;
    }
    for (auto _ : state) {
        fs::path dir = tempDir("bench-peer");
        auto start = std::chrono::steady_clock::now();
        httplib::Client client("127.0.0.1", service.port);
        client.set_tcp_nodelay(true);
        for (int i = 0; i < 200; ++i) {
            auto r = client.Get(("/loganal/resource/wap_res/bench/page" + std::to_string(i) + ".html").c_str());
            if (r)
                std::ofstream(dir / ("page" + std::to_string(i) + ".html"), std::ios::binary) << r->body;
        }
        auto db = Database::open(dir / "peer.sqlite");
        db->exec("create table t (id text, v text)");
        db->transaction([&] {
            for (int i = 0; i < 2000; ++i)
                db->exec("insert into t values (?, ?)", {std::to_string(i), std::string(200, 'v')});
            return true;
        });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        fs::remove_all(dir);
    }
    fs::remove_all(ruleset);
}
BENCHMARK(BM_UpdatePeer_BareLibraries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
