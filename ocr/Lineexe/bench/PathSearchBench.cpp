// Path searches per second over a horizontal Shift_JIS line of 60 boxes
// with every single box and every merge of two and three neighbours
// (177 classified hypotheses), distances from a fixed random sequence.
#include "ocr/Lineexe/LangPathChoice.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using SearchFn = void (*)(std::vector<CutHypothesis>& hyps, const TextLineNode& line, RecognitionWork* work);

void Search(benchmark::State& state, SearchFn search) {
    const int boxes = 60;
    std::vector<CutHypothesis> source;
    // Room for 180 blocks of candidates, of which 60 + 59 + 58 = 177 are used. The hypotheses
    // point into this vector, so it must not be resized.
    std::vector<CandidatePair> slots(static_cast<size_t>(3 * boxes) * HYP_CANDIDATES);
    std::mt19937 random(7);
    for (int span = 1; span <= 3; ++span)
        for (int f = 0; f + span <= boxes; ++f) {
            CutHypothesis h{};
            h.first = static_cast<int16_t>(f), h.last = static_cast<int16_t>(f + span - 1);
            // Boxes stand 20 pixels apart: f = 2 with span 3 covers x 40 to 97, and the next box
            // starts at 100.
            h.x1 = static_cast<int16_t>(20 * f), h.x2 = static_cast<int16_t>(20 * (f + span) - 3);
            h.y1 = 0, h.y2 = 39;
            // The size before push_back is this hypothesis's own index, so no two share a block.
            h.cands = slots.data() + source.size() * HYP_CANDIDATES;
            // One candidate each, a hiragana code from 0x829F to 0x82EE with a distance of 200 to
            // 1699; the block's other slots stay zero.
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
    // A global setting, restored after the loop so that the next benchmark starts from the value
    // found here.
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageShiftJis;
    std::vector<CutHypothesis> hyps;
    for (auto _ : state) {
        // The search may change the hypotheses, so each pass starts from a fresh copy. The copy is
        // timed, and its cands still point into the shared slots.
        hyps = source;
        search(hyps, line, &work);
    }
    code_page_bits = saved;
    state.counters["hypotheses"] = static_cast<double>(source.size());
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BestPath(benchmark::State& state) {
    Search(state, [](std::vector<CutHypothesis>& hyps, const TextLineNode& line, RecognitionWork* work) {
        benchmark::DoNotOptimize(kdrec_best_path(hyps.data(), static_cast<int>(hyps.size()), 1, &line, work));
    });
}
BENCHMARK(BM_BestPath);

// The four cheapest paths of the language-path choice over the same line.
void BM_FourBestPaths(benchmark::State& state) {
    Search(state, [](std::vector<CutHypothesis>& hyps, const TextLineNode& line, RecognitionWork* work) {
        LangPathSlot slots[LANG_PATH_K] = {};
        benchmark::DoNotOptimize(lang_path_kbest(hyps.data(), static_cast<int>(hyps.size()), line, slots,
                                                 LANG_PATH_K, work));
        // Freed on each pass, so memory does not pile up over the iterations; this cost is timed
        // too.
        lang_path_free_path_slots(slots, LANG_PATH_K);
    });
}
BENCHMARK(BM_FourBestPaths);

}  // namespace

BENCHMARK_MAIN();
