// A full sync of 10,000 history rows and 1,000 favourites against the reference service's
// account and sync paths on loopback (upload and pull of both lists, merges included),
// and, as the peer, the bare HTTP round trips of the same four request bodies to the same
// paths, their replies read but not merged.
// Run: build/bench/sync_bench   (target: FullSync ≤ 2 × BareRoundTrips, and under 5 s)
#include "AccountPaths.h"
#include "Credentials.h"
#include "ScratchFolder.h"
#include "SqliteAccountStore.h"
#include "SyncPaths.h"
#include "account/Sync.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "platform/linux/ServerSockets.h"
#include "store/DB.h"
#include "store/UserCollection.h"
#include "store/UserHistroy.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <thread>
#include <unistd.h>

using namespace morvane;
namespace fs = std::filesystem;

namespace {

constexpr int kHistoryRows = 10000;
constexpr int kFavourites = 1000;

struct Bench {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string number = "13800000000";
    std::string identity;
    // The bodies of the four exchanges, as the client sends them.
    std::vector<std::pair<std::string, std::string>> bodies;
};

Bench& bench() {
    static Bench* b = [] {
        auto* b = new Bench;
        const fs::path dir = scratchFolder("sync-bench");
        std::shared_ptr<service::AccountStore> store = service::SqliteAccountStore::open(dir / "service.sqlite");
        // The path groups live as long as the server that calls them.
        static service::AccountPaths accounts(store, {});
        static service::SyncPaths syncs(store);
        setUpServerSockets(b->server);
        accounts.mount(b->server);
        syncs.mount(b->server);
        b->port = b->server.bind_to_any_port("127.0.0.1");
        b->thread = std::thread([b] { b->server.listen_after_bind(); });

        const int64_t id = *store->createAccount("BENCH-DEVICE", service::Credentials::hashPassword(text::MD5("x")));
        store->bindNumber("BENCH-DEVICE", b->number);
        b->identity = service::Credentials::newIdentity();
        store->addSession(id, service::Credentials::digest(b->identity), 0);

        ::setenv("MORVANEQR_SERVICE", ("127.0.0.1:" + std::to_string(b->port)).c_str(), 1);
        Environment::install(std::make_unique<Environment>(Paths::at(dir / "home", MORVANE_TEST_RESOURCES),
                                                           std::make_shared<SteadyClock>()));
        Users::shared().loginUser(std::to_string(id), b->identity, b->number);
        auto db = UserDB::open();
        db->transaction([&] {
            for (int i = 0; i < kHistoryRows + kFavourites; ++i) {
                const bool history = i < kHistoryRows;
                const std::string code = "http://example.com/item/" + std::to_string(i);
                db->exec(std::string("INSERT INTO ") + (history ? "History" : "Collection") +
                             " (scanType, scanCode, summary, scanType_ch, scanTime, scanDate, codeType, " +
                             (history ? "historyUUID" : "favourUUID") +
                             ") VALUES ('http', ?, ?, '网址', '2024-05-01 10:00:00', '2024-05-01', 'qrcode', ?)",
                         {code, "Example item " + std::to_string(i) + "," + code, randomUuid()});
            }
            return true;
        });
        const nlohmann::json envelope = {{"accountNumber", b->number}, {"imei", b->identity}};
        auto body = [&](const char* key, nlohmann::json list) {
            nlohmann::json e = envelope;
            e[key] = std::move(list);
            return e.dump();
        };
        b->bodies = {{Sync::kHistorySyn, body("historyBeans", UserHistroy::historySyncBeans())},
                     {Sync::kHistoryGet, body("historyList", UserHistroy::historyPullList())},
                     {Sync::kFavourSyn, body("favourBeans", UserCollection::favourSyncBeans())},
                     {Sync::kFavourGet, body("favourList", UserCollection::favourPullList())}};
        return b;
    }();
    return *b;
}

// Runs one exchange to its end on the client's loop; false when it failed.
bool exchange(void (Sync::*run)()) {
    auto sync = std::make_shared<Sync>();
    bool done = false, ok = false;
    sync->callBack = [&](const std::string&) { done = ok = true; };
    sync->errBack = [&] { done = true; };
    (sync.get()->*run)();
    env().loop().runUntil([&] { return done; }, 60000);
    return ok;
}

void FullSync(benchmark::State& state) {
    bench();
    auto db = UserDB::open();
    for (auto _ : state) {
        state.PauseTiming();
        db->exec("UPDATE History SET isNeedSync=1");
        db->exec("UPDATE Collection SET isNeedSync=1");
        state.ResumeTiming();
        const bool ok = exchange(&Sync::syncHistory) && exchange(&Sync::pullHistory) && exchange(&Sync::syncFavour) &&
                        exchange(&Sync::pullFavour);
        if (!ok)
            state.SkipWithError("an exchange failed");
    }
}

void BareRoundTrips(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        httplib::Client client("127.0.0.1", b.port);
        client.set_tcp_nodelay(true);
        size_t bytes = 0;
        for (const auto& [path, body] : b.bodies) {
            auto res = client.Post(path.c_str(), body, "application/json; charset=utf-8");
            if (!res || res->status != 200)
                state.SkipWithError("a round trip failed");
            else
                bytes += res->body.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

BENCHMARK(BareRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(FullSync)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_MAIN();
