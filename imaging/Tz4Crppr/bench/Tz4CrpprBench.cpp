// Tz4GetDocPos and Tz4Cropping on an A4 page at 300 dpi, grey and colour:
// the document skewed by 3 degrees on a white backing, detection mode 0,
// the crop rotating it back (crop mode 1) into a new block.
#include "imaging/Tz4Crppr/tests/CropTestPages.h"
#include "imaging/Tz4Crppr/tests/Tz4CrpprLoader.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using tz4_test::Library;

// One drawn scan with the inputs both benchmarks share, including the detected position that the
// crop starts from.
struct Page {
    tz4_test::TestImage image;
    CropSettings settings{};
    TZ4CRPINFO position{};
};

// Draws and detects once per bit depth. References into a std::map survive later insertions, so
// the 8-bit page stays valid once the 24-bit one is added.
Page& A4Page(int32_t bits) {
    static std::map<int32_t, Page> pages;
    auto it = pages.find(bits);
    if (it != pages.end()) return it->second;
    tz4_test::CropPage spec;
    spec.bits = bits;
    spec.imageWidthMm = 230;
    spec.imageHeightMm = 320;
    spec.docWidthMm = 210;
    spec.docHeightMm = 297;
    spec.leftMm = 10;
    spec.topMm = 12;
    spec.angle = 3;
    tz4_test::PageTruth truth{};
    Page& page = pages[bits];
    // The move hands over the vector's buffer, so info.data still points at the pixels.
    page.image = tz4_test::DrawCropPage(spec, &truth);
    page.settings.topRefXmm = spec.imageWidthMm / 2;
    // Pixel row to mm at the spec's default 300 dpi; the skew lifts the edge's middle from 12 to
    // about 11.8 mm.
    page.settings.topRefYmm =
        tz4_test::RowOnEdge(truth.corners[0], truth.corners[1], page.image.info.width / 2.0) * 25.4 / 300;
    Library().getDocPos(&page.image.info, &page.settings, nullptr, &page.position);
    page.position.cropMode = 1;
    return page;
}

void BM_GetDocPos(benchmark::State& state) {
    // Fetched before the loop, so drawing is not timed.
    Page& page = A4Page(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        TZ4CRPINFO pos{};
        if (Library().getDocPos(&page.image.info, &page.settings, nullptr, &pos) != 0) state.SkipWithError("no position");
        benchmark::DoNotOptimize(pos);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Cropping(benchmark::State& state) {
    Page& page = A4Page(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // Cropping rewrites the position (corner y -250 becomes row 250), so each pass needs a
        // fresh copy.
        TZ4CRPINFO pos = page.position;
        Tz4ImageInfo out{};
        if (Library().cropping(&page.image.info, &pos, &out, nullptr) != 0) state.SkipWithError("no crop");
        // Frees each pass's block; this is part of the measured time.
        Library().freeCroppedImg(&out, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GetDocPos)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cropping)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
