// History with 100,000 rows in the shared store: the first page of the time view (page
// query and date grouping), the same page filtered by a search, and the count the search
// needs for paging; then what the list screen runs for each (its count and first page),
// and, as the peer, the same search as a plain LIKE over every row.
// Run: build/bench/history_bench
#include "ScratchFolder.h"
#include "app/Launch.h"
#include "platform/Environment.h"
#include "store/CategaryViewController.h"
#include "store/DB.h"
#include "store/HistoryDB.h"
#include "store/ScanSearch.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace morvane;

namespace {

constexpr int kRows = 100000;

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto home = scratchFolder("history-bench");
    installClient(Paths::at(home, MORVANE_TEST_RESOURCES));
    auto db = DB::open();
    const char* kinds[] = {"网址", "商品", "文本", "名片", "电话"};
    db->transaction([&] {
        for (int i = 0; i < kRows; ++i) {
            // About 30 scans a day over the last ten years, one every few minutes.
            const int day = i / 30, minute = (i % 30) * 7;
            char date[16], time[32];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2015 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
            std::snprintf(time, sizeof time, "%s %02d:%02d:00", date, minute / 60, minute % 60);
            const std::string code = "http://example.com/item/" + std::to_string(i * 7919 % 100003);
            db->exec("INSERT INTO History (scanType, scanCode, summary, scanType_ch, scanTime, scanDate, codeType) "
                     "VALUES ('http', ?, ?, ?, ?, ?, 'qrcode')",
                     {code, "Example item " + std::to_string(i) + "," + code, std::string(kinds[i % 5]),
                      std::string(time), std::string(date)});
        }
        return true;
    });
}

void BM_TimeViewFirstPage(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        auto groups = HistoryDB::getDataArrayWithTime(std::nullopt, {0, 10});
        benchmark::DoNotOptimize(groups);
    }
}

// A key found in about one row in a hundred.
void BM_SearchFirstPage(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        auto groups = HistoryDB::getDataArrayWithTime(std::string("item 12"), {0, 10});
        benchmark::DoNotOptimize(groups);
    }
}

void BM_SearchCount(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryDB::getCountWithType(std::nullopt, std::string("item 12")));
}

// The history screen opened (count and first page of the time view), then a search typed.
void BM_ScreenOpens(benchmark::State& state) {
    setUp();
    CategaryViewController screen(CategaryViewController::Family::History, {"网址", "商品", "文本"});
    for (auto _ : state) {
        screen.viewDidLoad();
        benchmark::DoNotOptimize(screen.recordCount());
    }
}

void BM_ScreenSearches(benchmark::State& state) {
    setUp();
    CategaryViewController screen(CategaryViewController::Family::History, {"网址", "商品", "文本"});
    screen.viewDidLoad();
    for (auto _ : state) {
        screen.searchTextChanged("item 12");
        benchmark::DoNotOptimize(screen.recordCount());
    }
    if (screen.recordCount() != 10)
        state.SkipWithError("the search did not fill a page");
}

// The peer: the first page of the same search as a LIKE over every row, no index.
void BM_PlainLikeFirstPage(benchmark::State& state) {
    setUp();
    auto db = DB::open();
    for (auto _ : state) {
        auto rows = db->query("SELECT * FROM History WHERE summary LIKE ? ESCAPE '\\' "
                              "ORDER BY scanTime DESC, id DESC LIMIT 0, 10",
                              {ScanSearch::likePattern("item 12")});
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(BM_TimeViewFirstPage)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstPage)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCount)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenOpens)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenSearches)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLikeFirstPage)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
