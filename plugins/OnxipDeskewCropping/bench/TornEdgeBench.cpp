// Milliseconds per page of the advanced engine's edge steps: an A4 page at
// 300 dpi, grey and colour, skewed by 5 degrees on a black backing, with a
// cut corner, a torn bottom edge and a dog-ear, deskewed and cropped with
// its outline traced and the outside filled white (mode 1) or in matching
// colours (mode 3), against the same crop without edge steps (mode 0); and
// the fills alone on a cropped A4 page whose outline runs 1 mm inside its
// border.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/advanced/DeskewAndCropping.h"
#include "plugins/OnxipDeskewCropping/advanced/TornEdgeFill.h"
#include "plugins/OnxipDeskewCropping/tests/TornPages.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"

#include <benchmark/benchmark.h>

namespace {

using namespace advanced;

// args: bits per pixel, fill mode (0: no edge steps).
void BM_TornEdgeCrop(benchmark::State& state) {
    const auto bits = static_cast<uint8_t>(state.range(0));
    const auto mode = static_cast<int32_t>(state.range(1));
    const onxdc_test::PageSpec spec = onxdc_test::A4Page(bits, 5);
    OnxipImageInfo page = onxdc_test::DrawPage(spec);
    onxdc_test::PaintPatches(spec, &page, onxdc_test::DamagedEdges(spec, 300, 150, 250, nullptr));
    AdvancedCropParam param{};
    param.pageFlags = kPageBackgroundCancel;
    param.flags = 3 | (mode ? kFlagEdgeFill : 0);
    param.tornEdgeMode = mode;
    param.notifyOutImageInfo = &AdvancedCropping::NotifyOutImageInfo;
    for (auto _ : state) {
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        if (DeskewAndCropping(&page, &param, &out) != kAdvancedOk) {
            state.SkipWithError("page not cropped");
            break;
        }
        OnxipCommonFreeMem(out.data);
    }
    OnxipCommonFreeMem(page.data);
}
BENCHMARK(BM_TornEdgeCrop)
    ->ArgsProduct({{8, 24}, {0, 1, 3}})
    ->ArgNames({"bits", "mode"})
    ->Unit(benchmark::kMillisecond);

// args: bits per pixel, fill mode.
void BM_FillTornEdges(benchmark::State& state) {
    const auto bits = static_cast<uint8_t>(state.range(0));
    const auto mode = static_cast<int32_t>(state.range(1));
    onxdc_test::PageSpec spec = onxdc_test::A4Page(bits, 0);
    spec.width = static_cast<uint32_t>(spec.docWidth);
    spec.height = static_cast<uint32_t>(spec.docHeight);
    spec.left = spec.top = 0;
    OnxipImageInfo page = onxdc_test::DrawPage(spec);
    const auto w = static_cast<int32_t>(spec.width), h = static_cast<int32_t>(spec.height);
    EdgeLists outline;
    const int32_t in = 12;
    for (int32_t y = in; y < h - in; ++y) outline[0].push_back({in, y, 0}), outline[2].push_back({w - 1 - in, y, 0});
    for (int32_t x = in + 1; x < w - 1 - in; ++x) outline[1].push_back({x, h - 1 - in, 0}), outline[3].push_back({x, in, 0});
    for (auto _ : state) {
        state.PauseTiming();
        EdgeLists lists = outline;
        state.ResumeTiming();
        FillTornEdges(mode, &lists, &page);
    }
    OnxipCommonFreeMem(page.data);
}
BENCHMARK(BM_FillTornEdges)
    ->ArgsProduct({{8, 24}, {1, 3}})
    ->ArgNames({"bits", "mode"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
