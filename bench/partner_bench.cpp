// Recognition by the reference partner server over 200 registered pictures: 200 queries
// as the client sends them (half of registered pictures shown smaller or larger, turned
// a few degrees, lighter or darker; half of pictures never registered). Prints accuracy
// and the false-match rate of the server's index and of the plain index (one hash per
// picture, no turned or enlarged variants), then times one query in each against the
// bare JPEG decode of the query.
#include "PictureIndex.h"
#include "ScratchFolder.h"
#include "app/Launch.h"
#include "support/TexturedPicture.h"

#include "platform/Environment.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

using namespace morvane;
using namespace morvane::test;
using morvane::partner::PictureIndex;

namespace {

constexpr int kRegistered = 200;
constexpr int kQueries = 200;

struct Query {
    std::string jpeg;
    std::string expected; // "" for a picture never registered
};

struct Setup {
    PictureIndex index;
    PictureIndex plain;
    std::vector<Query> queries;

    Setup() {
        plain.variants = false;
        for (int i = 1; i <= kRegistered; ++i) {
            const Image picture = texturedPicture(uint32_t(i));
            index.add("poster-" + std::to_string(i), picture);
            plain.add("poster-" + std::to_string(i), picture);
        }
        std::mt19937 rng(2026);
        std::uniform_real_distribution<double> size(0.5, 1.0), turn(-5, 5), light(-0.4, 0.4);
        for (int q = 0; q < kQueries; ++q) {
            const bool registered = q % 2 == 0;
            const uint32_t seed = registered ? uint32_t(1 + (q / 2) * 2) : uint32_t(100000 + q);
            const Showing showing{size(rng), turn(rng), light(rng)};
            queries.push_back(
                {recognitionQuery(texturedPicture(seed), showing), registered ? "poster-" + std::to_string(seed) : ""});
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void report(const char* name, const PictureIndex& index) {
    int right = 0, missed = 0, wrong = 0, falseMatches = 0, registered = 0, unregistered = 0;
    for (const Query& q : setup().queries) {
        ImageLoad picture = imaging::decode(q.jpeg);
        const auto match = picture ? index.recognise(*picture.image) : std::nullopt;
        if (q.expected.empty()) {
            ++unregistered;
            falseMatches += match ? 1 : 0;
        } else {
            ++registered;
            if (!match)
                ++missed;
            else if (match->identifier == q.expected)
                ++right;
            else
                ++wrong;
        }
    }
    std::printf("%-14s registered: %d/%d recognised, %d missed, %d taken for another picture; "
                "unregistered: %d/%d matched (false-match rate %.1f%%)\n",
                name, right, registered, missed, wrong, falseMatches, unregistered,
                100.0 * (falseMatches + wrong) / (unregistered + registered));
}

void BM_RecogniseQuery(benchmark::State& state) {
    const auto& queries = setup().queries;
    size_t i = 0;
    for (auto _ : state) {
        ImageLoad picture = imaging::decode(queries[i++ % queries.size()].jpeg);
        benchmark::DoNotOptimize(setup().index.recognise(*picture.image));
    }
}
BENCHMARK(BM_RecogniseQuery);

void BM_RecognisePlainIndex(benchmark::State& state) {
    const auto& queries = setup().queries;
    size_t i = 0;
    for (auto _ : state) {
        ImageLoad picture = imaging::decode(queries[i++ % queries.size()].jpeg);
        benchmark::DoNotOptimize(setup().plain.recognise(*picture.image));
    }
}
BENCHMARK(BM_RecognisePlainIndex);

void BM_DecodeQueryOnly(benchmark::State& state) {
    const auto& queries = setup().queries;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::decode(queries[i++ % queries.size()].jpeg));
}
BENCHMARK(BM_DecodeQueryOnly);

} // namespace

int main(int argc, char** argv) {
    installClient(Paths::at(scratchFolder("morvane-partner-bench"), MORVANE_TEST_RESOURCES));
    report("server index", setup().index);
    report("plain index", setup().plain);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
