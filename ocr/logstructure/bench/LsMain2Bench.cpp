// The second-generation driver on a drawn page of label-value rows: the
// page facts, pairing, weighting, selection by belief propagation and the
// tree writing for one item node and its data node with a candidate on
// every row. The keyword hits are handed over by a stand-in of the keyword
// stage, over the drawn characters of each row.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMain2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/LsRowsPage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace lsrows;

void BM_LsMain2Rows(benchmark::State& state) {
    RowsPage page(static_cast<int>(state.range(0)));
    g_page = &page;
    Definition def;
    if (!def.ok) state.SkipWithError("no definition");
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    DocPageImage image{400, {0, 0, 2000, 3000}, nullptr, 0};
    for (auto _ : state) {
        LogicalTree tree{};
        const uint32_t r = ls_main2_run_with(&image, nullptr, page.doc.get(), &request, &tree, nullptr, 0, 0, RowKeywords);
        if (r != 0) state.SkipWithError("driver failed");
        benchmark::DoNotOptimize(tree.string_count);
        logical_tree_release(&tree);
    }
    g_page = nullptr;
}
BENCHMARK(BM_LsMain2Rows)->Arg(10)->Arg(40);

}  // namespace
