// Interpretation over 200 rules (a quarter of them with child patterns, the matching rule
// last) against searching the same 200 precompiled ICU patterns in a bare loop.
// Run: build/bench/interpret_bench  (compare the medians of the two)
#include "ScratchFolder.h"
#include "app/Launch.h"
#include "platform/Environment.h"
#include "platform/Regex.h"
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleLists.h"
#include "scanresult/ScanResult.h"
#include "store/DB.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unistd.h>
#include <vector>

using namespace morvane;

namespace {

// Only the last of the 200 patterns matches kText, so a first-match search must try every rule.
// For example, rule 4 needs "item4=", which the text lacks, and no "R" follows a word boundary in
// it.
constexpr int kRules = 200;
const std::string kText = "ZQ_BENCH_item_12345";

// Rule 199 (kRules - 1) gets the one pattern kText matches. The others cycle through three shapes
// by i % 3: for example, i = 6 gives "^rule6:(\S+)" and i = 7 gives "item7=(\d+)".
std::string patternFor(int i) {
    if (i == kRules - 1)
        return "^ZQ_BENCH_([a-z]+)_(\\d+)";
    switch (i % 3) {
    case 0:
        return "^rule" + std::to_string(i) + ":(\\S+)";
    case 1:
        return "item" + std::to_string(i) + "=(\\d+)";
    default:
        return "\\bR" + std::to_string(i) + "_([A-Z]+)_(\\d+)";
    }
}

// A home with the 200 rules in the cache in use, installed once for the process.
void setUp() {
    // The benchmarks call this once per repetition, so the static flag makes the nine repetitions
    // share one home and one set of rows.
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto home = scratchFolder("interpret-bench");
    installClient(Paths::at(home, MORVANE_TEST_RESOURCES));
    auto db = DB::open();
    // Dropping and then creating the three tables empties whatever the installed home held, so the
    // cache named "" holds exactly the rows inserted below.
    for (const std::string& sql :
         {*RegularContent::dropTableSql(""), *ChildRegex::dropTableSql(""), *InsteadRegular::dropTableSql(""),
          *RegularContent::createTableSql(""), *ChildRegex::createTableSql(""), *InsteadRegular::createTableSql("")})
        db->exec(sql);
    db->transaction([&] {
        for (int i = 0; i < kRules; ++i) {
            RegularContent r;
            r._idStr = "rule-" + std::to_string(i);
            r._regex = patternFor(i);
            r._htmlContent = "$wap$/page" + std::to_string(i) + ".html?a=$a$&b=$b$&c=$content$&i=$imei$";
            r._summary = "$a$,$b$";
            // Orders fall as i rises: rule 0 gets 1000 and rule-199 gets 801, the lowest.
            r._order = 1000 - i;
            r._type_en = "text";
            r._type_ch = "文本";
            // i % 4 == 3 marks 50 rules, rule 199 among them. Its children capture "item" and
            // "12345" from kText, and each child fills one placeholder through group 1.
            const bool children = i % 4 == 3;
            r._ifHasChildRegex = children ? 1 : 0;
            RegularContent::insertWithRegularContent(r, "");
            // The replacement's identifier is its owner joined with its name, for example
            // "rule-0$a$".
            auto replacement = [&](const std::string& owner, int group, const std::string& name) {
                InsteadRegular ins;
                ins._idStr = owner + name;
                ins._regexGroupID = group;
                ins._regexReplaceName = name;
                ins._regexPid = owner;
                InsteadRegular::insertWithInsteadRegular(ins, "");
            };
            if (children) {
                for (int c = 0; c < 2; ++c) {
                    ChildRegex child;
                    child._idStr = r._idStr + "-c" + std::to_string(c);
                    child._regexPid = r._idStr;
                    child._regexContent = c == 0 ? "_([a-z]+)_" : "(\\d+)$";
                    ChildRegex::insertWithChildRegex(child, "");
                    replacement(child._idStr, 1, c == 0 ? "$a$" : "$b$");
                }
            } else {
                // A rule without children maps groups 1 and 2 of its own pattern to $a$ and $b$.
                replacement(r._idStr, 1, "$a$");
                replacement(r._idStr, 2, "$b$");
            }
        }
        return true;
    });
    // The rows were written straight into the tables, so the shared lists are reloaded before the
    // first interpretation.
    RuleLists::shared().reload();
}

void BM_Interpret(benchmark::State& state) {
    setUp();
    // The compile count is taken after this untimed call, so the counter below shows only compiles
    // made during the timed loop.
    ScanResult::interpret(kText, "qrcode"); // first use compiles the patterns
    const size_t compiled = Regex::compileCount();
    for (auto _ : state) {
        ScanResult r = ScanResult::interpret(kText, "qrcode");
        benchmark::DoNotOptimize(r.htmlContent);
    }
    // The check runs after the timed loop so that it adds nothing to the measured time.
    if (ScanResult::interpret(kText, "qrcode").regexTypeId != "rule-199")
        state.SkipWithError("the last rule did not match");
    state.counters["patterns_compiled_while_running"] = double(Regex::compileCount() - compiled);
}

// The peer: the same patterns compiled once with ICU, one matcher each, searched in order
// until the first match.
void BM_BareIcuLoop(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    std::vector<std::unique_ptr<icu::RegexPattern>> patterns;
    std::vector<std::unique_ptr<icu::RegexMatcher>> matchers;
    for (int i = 0; i < kRules; ++i) {
        patterns.emplace_back(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(patternFor(i)), UREGEX_CASE_INSENSITIVE, status));
        matchers.emplace_back(patterns.back()->matcher(status));
    }
    int found = -1;
    for (auto _ : state) {
        // The UTF-8 to UTF-16 conversion stays inside the loop, because interpret is also handed
        // UTF-8 text.
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(kText);
        found = -1;
        for (int i = 0; i < kRules; ++i) {
            // reset rebinds the prebuilt matcher to the new text, and the loop breaks at the first
            // find, as a first-match search does.
            matchers[size_t(i)]->reset(text);
            if (matchers[size_t(i)]->find(status)) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    // found holds the result of the final iteration only.
    if (found != kRules - 1)
        state.SkipWithError("the last pattern did not match");
}

} // namespace

// Nine repetitions with aggregates only give the medians that the header says to compare.
BENCHMARK(BM_Interpret)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareIcuLoop)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
