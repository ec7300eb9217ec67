// A full sync of 100,000 history rows and 10,000 favourites against the reference service's
// account and sync paths on loopback, under the service's request limit (uploads in
// batches, pulls in pages, merges included), and, as the peer, the bare HTTP round trips
// of the same request bodies (the same batches, the same pages) to the same paths, their
// replies read but not merged.
// Run: build/bench/sync_bench   (target: FullSync ≤ 2 × BareRoundTrips)
#include "AccountPaths.h"
#include "Credentials.h"
#include "ReferenceService.h"
#include "ScratchFolder.h"
#include "SqliteAccountStore.h"
#include "SyncPaths.h"
#include "account/Sync.h"
#include "account/Users.h"
#include "app/Launch.h"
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

// Inserted rows are split by index: indices below kHistoryRows go to History and the next
// kFavourites go to Collection, so 110,000 rows in all.
constexpr int kHistoryRows = 100000;
constexpr int kFavourites = 10000;

// Shared by both benchmarks: the loopback server, its listening thread and port, the account
// number and session identity, and the bodies BareRoundTrips replays.
struct Bench {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string number = "13800000000";
    std::string identity;
    // The upload bodies, in the client's batches, and the first request of each pull.
    std::vector<std::pair<std::string, std::string>> bodies;
    // Holds only the first page's request for each pull; later pages are derived from a copy.
    std::vector<std::pair<std::string, nlohmann::json>> pulls;
};

// Built on the first call and never freed, so the server thread runs for the rest of the process.
// Both benchmarks call this before timing, which keeps the setup out of the measurements.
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
        // Bodies over the reference service's limit are refused here too.
        b->server.set_payload_max_length(service::ReferenceService::kMaxBody);
        // The OS picks a free loopback port, and the port is exported in MORVANEQR_SERVICE before
        // the client is installed.
        b->port = b->server.bind_to_any_port("127.0.0.1");
        b->thread = std::thread([b] { b->server.listen_after_bind(); });

        // The store keeps only the digest of the new identity, while the client below is logged in
        // with the identity itself and the bound number.
        const int64_t id = *store->createAccount("BENCH-DEVICE", service::Credentials::hashPassword(text::MD5("x")));
        store->bindNumber("BENCH-DEVICE", b->number);
        b->identity = service::Credentials::newIdentity();
        store->addSession(id, service::Credentials::digest(b->identity), 0);

        ::setenv("MORVANEQR_SERVICE", ("127.0.0.1:" + std::to_string(b->port)).c_str(), 1);
        installClient(Paths::at(dir / "home", MORVANE_TEST_RESOURCES));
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
        // Each bean counts its dump length plus one byte, and a batch is flushed before a bean
        // would take it past Sync::kUploadBatchBytes. With a limit of 100 and beans that count 61,
        // the second bean flushes the first. An empty batch always takes its bean, so an oversize
        // bean goes alone.
        auto batches = [&](const char* path, const char* key, const nlohmann::json& beans) {
            nlohmann::json batch = nlohmann::json::array();
            size_t bytes = 0;
            // The batch is reset after the move, so each body holds only its own beans.
            auto flush = [&] {
                nlohmann::json e = envelope;
                e[key] = std::move(batch);
                b->bodies.emplace_back(path, e.dump());
                batch = nlohmann::json::array();
                bytes = 0;
            };
            for (const auto& bean : beans) {
                const size_t size = bean.dump().size() + 1;
                if (!batch.empty() && bytes + size > Sync::kUploadBatchBytes)
                    flush();
                batch.push_back(bean);
                bytes += size;
            }
            if (!batch.empty())
                flush();
        };
        // Builds the first-page pull request: the envelope, the client's local list under key, the
        // page size and a cursor of 0.
        auto pull = [&](const char* key, nlohmann::json list) {
            nlohmann::json e = envelope;
            e[key] = std::move(list);
            e[Sync::kPageSizeKey] = Sync::kPullPageSize;
            e[Sync::kPageAfterKey] = 0;
            return e;
        };
        batches(Sync::kHistorySyn, "historyBeans", UserHistroy::historySyncBeans());
        batches(Sync::kFavourSyn, "favourBeans", UserCollection::favourSyncBeans());
        b->pulls = {{Sync::kHistoryGet, pull("historyList", UserHistroy::historyPullList())},
                    {Sync::kFavourGet, pull("favourList", UserCollection::favourPullList())}};
        return b;
    }();
    return *b;
}

// Runs one exchange to its end on the client's loop; false when it failed.
bool exchange(void (Sync::*run)()) {
    // Only callBack sets ok. Either errBack, or a 60 s timeout with neither callback called,
    // leaves it false.
    auto sync = std::make_shared<Sync>();
    bool done = false, ok = false;
    sync->callBack = [&](const std::string&) { done = ok = true; };
    sync->errBack = [&] { done = true; };
    (sync.get()->*run)();
    env().loop().runUntil([&] { return done; }, 60000);
    return ok;
}

// Marks every row due again, then times the four exchanges in order; && stops at the first
// failure.
void FullSync(benchmark::State& state) {
    bench();
    auto db = UserDB::open();
    for (auto _ : state) {
        state.PauseTiming();
        // A successful run must leave no row due (checked below), so without this untimed reset,
        // later iterations would have nothing to upload.
        db->exec("UPDATE History SET isNeedSync=1");
        db->exec("UPDATE Collection SET isNeedSync=1");
        state.ResumeTiming();
        const bool ok = exchange(&Sync::syncHistory) && exchange(&Sync::pullHistory) && exchange(&Sync::syncFavour) &&
                        exchange(&Sync::pullFavour);
        if (ok && (!UserHistroy::historySyncBeans().empty() || !UserCollection::favourSyncBeans().empty()))
            state.SkipWithError("rows stayed due");
        if (!ok)
            state.SkipWithError("an exchange failed");
    }
}

// Uses one client per iteration with Nagle off. It sends each upload body once, then reads each
// pull page by page until a reply lacks the next-page header. Reply sizes are summed only so the
// reads are kept.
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
        // Each pull is copied, so rewriting the request for later pages leaves b.pulls intact for
        // the next iteration.
        for (auto [path, request] : b.pulls)
            for (int page = 0;; ++page) {
                auto res = client.Post(path.c_str(), request.dump(), "application/json; charset=utf-8");
                if (!res || res->status != 200) {
                    state.SkipWithError("a round trip failed");
                    break;
                }
                bytes += res->body.size();
                if (!res->has_header(Sync::kNextPageHeader))
                    break;
                // The local list goes with the first page only.
                for (auto& [key, value] : request.items())
                    if (value.is_array())
                        value = nlohmann::json::array();
                // For example, a header value of 5000 sets kPageAfterKey to 5000 for the next
                // page.
                request[Sync::kPageAfterKey] = std::stoll(res->get_header_value(Sync::kNextPageHeader));
            }
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

// Both benchmarks measure wall time over three iterations, so the two totals compare directly.
BENCHMARK(BareRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FullSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
