// The card database reader and the scoring and ranking of its entries, on a
// database of 2000 cards with eight keywords each.
#include "ocr/Meishi/MeishiMatch.h"
#include "ocr/base/TrackedAlloc.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const std::string& DbPath() {
    static const std::string path = [] {
        char name[] = "/tmp/kvr-meishi-bench-XXXXXX";
        const int fd = mkstemp(name);
        std::string text;
        for (int e = 0; e < 2000; ++e) {
            text += std::to_string(e) + " card\n";
            for (int k = 0; k < 8; ++k) text += std::to_string(1 + k % 3) + " word" + std::to_string(e * 8 + k) + "\n";
            text += "\n";
        }
        if (fd >= 0) {
            (void)!write(fd, text.data(), text.size());
            close(fd);
        }
        return std::string(name);
    }();
    return path;
}

void BM_ReadMeishiDb(benchmark::State& state) {
    for (auto _ : state) {
        YOBLOCR_KEYWORD* entries = nullptr;
        int32_t count = 0;
        MatchScore* scores = nullptr;
        if (mis_ReadMeishiDB(DbPath().c_str(), &entries, &count, &scores) != 0) state.SkipWithError("read failed");
        mis_FreeMeishiDB(entries, count, scores);
    }
}
BENCHMARK(BM_ReadMeishiDb);

void BM_ScoreAndRank(benchmark::State& state) {
    YOBLOCR_KEYWORD* entries = nullptr;
    int32_t count = 0;
    MatchScore* scores = nullptr;
    if (mis_ReadMeishiDB(DbPath().c_str(), &entries, &count, &scores) != 0) state.SkipWithError("read failed");
    for (auto _ : state) {
        match_score_entries(entries, count, scores);
        for (int32_t e = 0; e < count; ++e) scores[e].score = static_cast<uint32_t>((e * 7919) % 1001);
        MatchResult* result = nullptr;
        int32_t wanted = 10;
        mis_SetMatchResult(entries, count, scores, &result, &wanted);
        benchmark::DoNotOptimize(result);
        OCR_FREE(result);
    }
    mis_FreeMeishiDB(entries, count, scores);
}
BENCHMARK(BM_ScoreAndRank);

}  // namespace

BENCHMARK_MAIN();
