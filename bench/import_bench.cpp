// The change-set import at 1,000, 10,000 and 100,000 rules, a quarter of them with a
// child pattern and a replacement, timed per rule at each size. The import runs as the
// update does it (the change-set text parsed, its patterns looked over, the three lists
// written into the spare cache) into a fresh home ("insert"), and then once more into the
// same home, where every identifier is known and each row is updated ("update").
// Peer, measured in the same run: the same rows written through the bare SQLite calls,
// one transaction, one prepared statement per table, no lookups.
#include "app/Launch.h"
#include "platform/Environment.h"
#include "store/DB.h"
#include "update/UpdateAction.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;

namespace {

fs::path tempDir(const char* prefix) {
    std::string t = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return ::mkdtemp(t.data());
}

void openClient(const fs::path& home) {
    installClient(Paths::at(home, MORVANE_TEST_RESOURCES));
    env().paths().ensure();
}

// n rules; every fourth has one child pattern, which has one replacement.
std::string changeSet(int n) {
    json rules = json::array(), children = json::array(), reps = json::array();
    for (int i = 0; i < n; ++i) {
        const std::string id = "bench-rule-" + std::to_string(i);
        const bool withChild = i % 4 == 0;
        rules.push_back({{"idStr", id},
                         {"regex", "^B" + std::to_string(i) + "-(\\d+)$"},
                         {"ifHasChildRegex", withChild ? 1 : 0},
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
        if (withChild) {
            children.push_back({{"idStr", id + "-c"}, {"regexPid", id}, {"regexContent", "-(\\d+)$"}});
            reps.push_back(
                {{"idStr", id + "-r"}, {"regexGroupID", 1}, {"regexPid", id + "-c"}, {"regexReplaceName", "$v$"}});
        }
    }
    return json{{"regularContentList", rules}, {"childRegexList", children}, {"insteadRegularList", reps}}.dump();
}

struct Outcome : UpdateActionDelegate {
    bool done = false, ok = false;
    void updateCacheFinish() override { done = ok = true; }
    void updateCacheError() override { done = true; }
    void printLog(const std::string&) override {}
};

// One import of `text` into the spare cache of the current home; its seconds.
double importOnce(const std::string& text, benchmark::State& state) {
    auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    auto action = UpdateAction::updateActTo("tmp");
    action->setJsonString(text);
    action->setDelegate(&outcome);
    action->handleResults();
    env().loop().runUntil([&] { return outcome.done; }, 600000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.ok)
        state.SkipWithError("the import failed");
    return seconds;
}

void report(benchmark::State& state, double seconds) {
    state.counters["us_per_rule"] = seconds * 1e6 / double(state.range(0)) / double(state.iterations());
}

// Each iteration imports the set into a fresh home; with `again`, twice, timing the
// second import, where every identifier is known.
void importIntoFreshHomes(benchmark::State& state, bool again) {
    const std::string text = changeSet(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        fs::path home = tempDir("bench-import");
        openClient(home);
        DB::open();
        if (again)
            importOnce(text, state);
        const double seconds = importOnce(text, state);
        state.SetIterationTime(seconds);
        total += seconds;
        Environment::uninstall();
        fs::remove_all(home);
    }
    report(state, total);
}

void BM_Import(benchmark::State& state) {
    importIntoFreshHomes(state, false);
}
BENCHMARK(BM_Import)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportUpdate(benchmark::State& state) {
    importIntoFreshHomes(state, true);
}
BENCHMARK(BM_ImportUpdate)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Times `probe` on the shared database of a home holding the imported rules.
template <class Probe> void onImportedRules(benchmark::State& state, Probe probe) {
    fs::path home = tempDir("bench-check");
    openClient(home);
    importOnce(changeSet(int(state.range(0))), state);
    auto db = DB::open();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        probe(*db);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["file_mib"] = double(fs::file_size(home / "Documents" / DB::kFileName)) / (1 << 20);
    Environment::uninstall();
    fs::remove_all(home);
}

// The check every run makes of the shared database before its first use (a damaged file
// is moved aside); peer: one count of the rules table, the least a command that reads
// the rules does.
void BM_SoundnessCheck(benchmark::State& state) {
    onImportedRules(state, [](Database& db) { benchmark::DoNotOptimize(db.damage()); });
}
BENCHMARK(BM_SoundnessCheck)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SoundnessCheckPeer_Count(benchmark::State& state) {
    onImportedRules(
        state, [](Database& db) { benchmark::DoNotOptimize(db.queryOne("select count(*) from RegularContentDBtmp")); });
}
BENCHMARK(BM_SoundnessCheckPeer_Count)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Peer: the same rows through bare SQLite, the JSON parse included.
void BM_ImportPeer_BareSqlite(benchmark::State& state) {
    const std::string text = changeSet(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        fs::path dir = tempDir("bench-import-peer");
        auto start = std::chrono::steady_clock::now();
        const json set = json::parse(text);
        sqlite3* db = nullptr;
        sqlite3_open((dir / "peer.sqlite").c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE r (_idStr,_regex,_ifHasChildRegex,_htmlContent,_ifHasChildHtml,_type_en,_type_ch,"
                     "_version,_summary,_htmlURL,_order,_codetype,_sortNumber,_sharetext);"
                     "CREATE TABLE c (_idStr,_regexPid,_regexContent);"
                     "CREATE TABLE i (_idStr,_regexGroupID,_regexReplaceName,_regexPid);BEGIN",
                     nullptr, nullptr, nullptr);
        auto insertAll = [&](const char* sql, const json& list, const std::vector<const char*>& keys) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            for (const auto& item : list) {
                for (size_t k = 0; k < keys.size(); ++k) {
                    const json& v = item[keys[k]];
                    if (v.is_number())
                        sqlite3_bind_int64(stmt, int(k + 1), v.get<int64_t>());
                    else
                        sqlite3_bind_text(stmt, int(k + 1), v.get_ref<const std::string&>().c_str(), -1,
                                          SQLITE_TRANSIENT);
                }
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
        };
        insertAll("INSERT INTO c VALUES (?,?,?)", set["childRegexList"], {"idStr", "regexPid", "regexContent"});
        insertAll("INSERT INTO i VALUES (?,?,?,?)", set["insteadRegularList"],
                  {"idStr", "regexGroupID", "regexReplaceName", "regexPid"});
        insertAll("INSERT INTO r VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", set["regularContentList"],
                  {"idStr", "regex", "ifHasChildRegex", "htmlContent", "ifHasChildHtml", "type_en", "type_ch",
                   "version", "summary", "htmlURL", "order", "codetype", "sortNumber", "shareText"});
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        fs::remove_all(dir);
    }
    report(state, total);
}
BENCHMARK(BM_ImportPeer_BareSqlite)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
