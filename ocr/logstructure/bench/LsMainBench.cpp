// The first-generation run after the keyword step on the drawn table, and
// the boundary search of the data-area refinement over a full row.
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/LsTestSet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times ls_main_steps on a small prepared set with one total hit and one amount hit, and
// ls_split_item_data on a synthetic row of characters. The first rebuilds its set for every pass
// with the clock paused; the second reuses the row and renews only the bounds.
void BM_MainSteps(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto r = std::make_unique<lstest::SetRun>();
        r->Hits(r->total_words[0], {{120, 130, 200, 170}});
        r->Hits(r->amount_words[0], {{320, 130, 400, 170}});
        DocPageImage page{400, {0, 0, 1000, 1000}, nullptr, 0};
        // The input only borrows the arrays of the SetRun, so r is kept until the trees have been
        // freed.
        LsMainInput in{&page, r->doc.get(), &r->defs, &r->params, &r->stats, r->sets, 2, 4, 3, r->parent, r->child,
                       r->links, r->infos, r->string_infos, r->conv, r->ns};
        LogicalTree** trees = nullptr;
        int32_t count = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ls_main_steps(in, &trees, &count));
        state.PauseTiming();
        yobl_ocr_free_logical_tree(trees, count);
        r.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainSteps);

void BM_SplitItemData(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<DocChar> chars(static_cast<size_t>(n));
    std::vector<DocChar*> list;
    std::vector<uint16_t> flags;
    for (int k = 0; k < n; ++k) {
        chars[static_cast<size_t>(k)].box = {static_cast<uint16_t>(10 + k * 12), 100,
                                             static_cast<uint16_t>(20 + k * 12), 130};
        chars[static_cast<size_t>(k)].text_color.valid = 1;
        // The red value climbs by 7 per character and wraps at 256: character 36 has 252,
        // character 37 has 3.
        chars[static_cast<size_t>(k)].text_color.measured.red = static_cast<uint8_t>(k * 7);
        list.push_back(&chars[static_cast<size_t>(k)]);
        // The first third is flagged 1 and the rest 2; for n = 100 the change comes at k = 33.
        flags.push_back(k < n / 3 ? 1 : 2);
    }
    LsParams params{};
    ls_make_params(&params);
    for (auto _ : state) {
        // Both boxes start at the full 16-bit range in every pass, so no bounds carry over from
        // the previous call.
        uint16_t ib[4] = {0, 0, 65535, 65535}, db[4] = {0, 0, 65535, 65535};
        benchmark::DoNotOptimize(ls_split_item_data(&params, nullptr, list.data(), n, flags.data(), ib, db));
    }
}
BENCHMARK(BM_SplitItemData)->Arg(100)->Arg(2000);

}  // namespace
