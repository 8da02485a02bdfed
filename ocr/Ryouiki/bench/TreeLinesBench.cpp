// The tree line extraction and the text-block build on a page of character
// boxes: 60 lines of 80 boxes at 300 dpi (about an A4 page of text), and
// the overlap resolution of the same boxes widened to touch.
#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times three steps on the same grid of boxes. The tree line and overlap benchmarks build a fresh
// list of heap records with FillPage for every iteration and free it with the clock paused, so
// each run starts from unchanged boxes. The text block benchmark fills one character array up
// front and reuses it, and there freeing the blocks is part of the measured time.
constexpr int kLines = 60, kBoxes = 80;

void FillPage(PtrList* C, int widen) {
    for (int line = 0; line < kLines; ++line)
        for (int c = 0; c < kBoxes; ++c) {
            // A pitch of 28 with boxes 24 wide leaves 4 blank columns, and 18 after every sixth
            // box. The last box, c = 79, starts at 2494 and ends at 2517, within the 2600 limit
            // set below.
            const auto x1 = static_cast<uint16_t>(100 + c * 28 + (c / 6) * 14), y1 = static_cast<uint16_t>(100 + line * 55);
            LineGroup* g = group_create_box(kGroupComponent, kGroupFree, 0, x1, y1, static_cast<uint16_t>(x1 + 23 + widen),
                                            static_cast<uint16_t>(y1 + 35));
            g->lim_x2 = g->free_x2 = 2600;
            g->lim_y2 = g->free_y2 = 3600;
            ptrlist_push(C, g);
        }
}

void BM_TreeLinesPage(benchmark::State& state) {
    global_data_init();
    for (auto _ : state) {
        state.PauseTiming();
        PtrList C{}, W{}, L{}, B{}, S{};
        FillPage(&C, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tree_lines_extract_h(&C, &W, &L, &B, &S));
        state.PauseTiming();
        for (PtrList* l : {&B, &L, &W, &C}) free_line_groups(l);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kBoxes);
}
BENCHMARK(BM_TreeLinesPage)->Unit(benchmark::kMillisecond);

void BM_ResolveOverlapsPage(benchmark::State& state) {
    global_data_init();
    for (auto _ : state) {
        state.PauseTiming();
        PtrList C{};
        // With widen 6 a box ends at x1 + 29 while its neighbour starts at x1 + 28. After every
        // sixth box the neighbour starts at x1 + 42, so those pairs stay apart.
        FillPage(&C, 6);  // each box reaches 2 pixels into the next
        state.ResumeTiming();
        benchmark::DoNotOptimize(groups_resolve_overlaps(&C));
        state.PauseTiming();
        free_line_groups(&C);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kBoxes);
}
BENCHMARK(BM_ResolveOverlapsPage)->Unit(benchmark::kMillisecond);

void BM_TextBlocksPage(benchmark::State& state) {
    global_data_init();
    std::vector<OcrCharResult> chars;
    for (int line = 0; line < kLines; ++line)
        for (int c = 0; c < kBoxes; ++c) {
            OcrCharResult r{};
            // Codes run through a to z and start over within the line, so box 26 is an a again.
            r.candidates[0] = {static_cast<uint16_t>('a' + c % 26), 100};
            const auto x1 = static_cast<uint16_t>(100 + c * 28 + (c / 6) * 14), y1 = static_cast<uint16_t>(100 + line * 55);
            r.box = {x1, y1, static_cast<uint16_t>(x1 + 23), static_cast<uint16_t>(y1 + 35)};
            chars.push_back(r);
        }
    // The corners are inclusive: 2599 and 3599 cover the whole 2600 x 3600 page passed to the
    // build.
    const ClipRegion region{0, 0, 2599, 3599, nullptr, 0};
    for (auto _ : state) {
        Segment4Result result{};
        benchmark::DoNotOptimize(textblock_emf_build(nullptr, 2600, 3600, chars.data(), static_cast<int>(chars.size()),
                                                     2, &result, &region));
        segment4_free_blocks(result.blocks, result.block_count);
    }
    state.SetItemsProcessed(state.iterations() * kLines * kBoxes);
}
BENCHMARK(BM_TextBlocksPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
