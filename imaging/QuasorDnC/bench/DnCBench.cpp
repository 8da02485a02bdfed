// ZktDnC_DoDnC on an A4 page at 300 dpi with the document turned by a small
// angle, grey and colour.
#include "imaging/QuasorDnC/QuasorDnC.h"
#include "imaging/QuasorDnC/tests/DnCPages.h"
#include "platform/base/GlobalMemory.h"

#include <benchmark/benchmark.h>

namespace {

dnctest::Page A4Page(bool colour) {
    dnctest::PageSpec spec;
    spec.width = 2550, spec.height = 3508, spec.dpi = 300;
    // Turned by 1.5 degrees, the document reaches about 1192 pixels to either side of the centre
    // and 1630 above and below, inside the half page of 1275 by 1754, so all four edges show.
    spec.cx = 1275, spec.cy = 1754, spec.docWidth = 2300, spec.docHeight = 3200, spec.angle = 1.5;
    spec.colour = colour;
    return dnctest::DrawPage(spec);
}

// The measurement alone.
void GetDnCPrm(benchmark::State& state) {
    // Drawn once, outside the loop, so that drawing is not timed.
    const dnctest::Page page = A4Page(state.range(0) != 0);
    for (auto _ : state) {
        DnCPoint corners[4];
        double angle = 0.0;
        if (ZktDnC_GetDnCPrm(page.pixels.data(), page.info, page.zebra, corners, &angle) != DNC_SUCCESS) {
            // SkipWithError does not leave the loop by itself, so the break must follow.
            state.SkipWithError("no measurement");
            break;
        }
        benchmark::DoNotOptimize(angle);
    }
    state.SetLabel(state.range(0) ? "colour" : "grey");
}
// Argument 0 runs the grey page, 1 the colour page, which adds the conversion to grey.
BENCHMARK(GetDnCPrm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void DoDnC(benchmark::State& state) {
    const dnctest::Page page = A4Page(state.range(0) != 0);
    for (auto _ : state) {
        DnCImageInfo out{};
        uint8_t* image = ZktDnC_DoDnC(page.pixels.data(), page.info, page.zebra, &out);
        if (!image) {
            state.SkipWithError("no corrected image");
            break;
        }
        benchmark::DoNotOptimize(image);
        // Each call returns a new image, so it is freed inside the loop and the release is timed
        // too.
        plat::GlobalFree(image);
    }
    state.SetLabel(state.range(0) ? "colour" : "grey");
}
BENCHMARK(DoDnC)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
