// Path searches per second over a horizontal Shift_JIS line of 60 boxes
// with every single box and every merge of two and three neighbours
// (177 classified hypotheses), distances from a fixed random sequence.
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_BestPath(benchmark::State& state) {
    const int boxes = 60;
    std::vector<CutHypothesis> source;
    std::vector<CandidatePair> slots(static_cast<size_t>(3 * boxes) * HYP_CANDIDATES);
    std::mt19937 random(7);
    for (int span = 1; span <= 3; ++span)
        for (int f = 0; f + span <= boxes; ++f) {
            CutHypothesis h{};
            h.first = static_cast<int16_t>(f), h.last = static_cast<int16_t>(f + span - 1);
            h.x1 = static_cast<int16_t>(20 * f), h.x2 = static_cast<int16_t>(20 * (f + span) - 3);
            h.y1 = 0, h.y2 = 39;
            h.cands = slots.data() + source.size() * HYP_CANDIDATES;
            h.cands[0] = {static_cast<uint16_t>(0x829F + random() % 80), static_cast<uint16_t>(200 + random() % 1500)};
            h.score = h.cands[0].dist;
            source.push_back(h);
        }
    TextLineNode line{};
    line.dir = kHorizontalLine;
    line.x2 = 20 * boxes, line.y2 = 39;
    GlobalData g{};
    RecognitionWork work{};
    work.global = &g;
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageShiftJis;
    std::vector<CutHypothesis> hyps;
    for (auto _ : state) {
        hyps = source;
        benchmark::DoNotOptimize(kdrec_best_path(hyps.data(), static_cast<int>(hyps.size()), 1, &line, &work));
    }
    code_page_bits = saved;
    state.counters["hypotheses"] = static_cast<double>(source.size());
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BestPath);

}  // namespace

BENCHMARK_MAIN();
