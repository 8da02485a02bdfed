// The page work of each geometry unit on A4 pages at 300 dpi (2480 x 3508
// pixels): the split into halves, the trim, inversion, edge painting and
// the resolution change, at every depth the units take.
#include "plugins/OnxipRotation/ChangeResolution.h"
#include "plugins/OnxipRotation/EraseEdge.h"
#include "plugins/OnxipRotation/GeometryKernels.h"
#include "plugins/OnxipRotation/PageImages.h"
#include "plugins/OnxipRotation/Trim.h"

#include "pipeline/include/OnxipCommon.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr uint32_t kA4Width = 2480, kA4Height = 3508;

// An A4 page of the depth at the resolution (scaled from 300 dpi), filled
// with a varied pattern; null data when no memory could be had.
OnxipImageInfo Page(uint8_t bits, uint16_t dpi = 300) {
    OnxipImageInfo page{};
    page.size = kOnxipImageInfoSize;
    page.bitsPerPixel = bits;
    page.alignment = 4;
    page.dpi = dpi;
    page.width = kA4Width * dpi / 300;
    page.height = kA4Height * dpi / 300;
    if (OnxipCommonAllocImage(&page) != ONXIP_OK) return OnxipImageInfo{};
    auto* p = static_cast<uint8_t*>(page.data);
    for (uint32_t i = 0; i < page.dataSize; ++i) p[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return page;
}

void Rate(benchmark::State& state) {
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Split: both halves of a page, across (arg 1 = 1) or lengthwise.
void BM_SplitHalves(benchmark::State& state) {
    const OnxipImageInfo page = Page(static_cast<uint8_t>(state.range(0)));
    if (!page.data) return state.SkipWithError("no memory");
    const bool across = state.range(1) != 0;
    const int64_t w = page.width, h = page.height;
    for (auto _ : state) {
        OnxipImageInfo first{}, second{};
        if (across) {
            page_images::CopyRegion(page, 0, h / 2 - 1, 0, w - 1, 0, &first);
            page_images::CopyRegion(page, h / 2, h - 1, 0, w - 1, 0, &second);
        } else {
            page_images::CopyRegion(page, 0, h - 1, 0, w / 2 - 1, 0, &first);
            page_images::CopyRegion(page, 0, h - 1, w / 2, w - 1, 0, &second);
        }
        benchmark::DoNotOptimize(second.data);
        OnxipCommonFreeMem(first.data);
        OnxipCommonFreeMem(second.data);
    }
    OnxipCommonFreeMem(page.data);
    Rate(state);
}
BENCHMARK(BM_SplitHalves)->ArgNames({"bits", "across"})->ArgsProduct({{24, 8, 1}, {1, 0}})->Unit(benchmark::kMillisecond);

// Trim: 59 pixels (5 mm) off each side, left distance 61 for the 1-bit
// shift; arg 1 = 1 adds margins of the same size instead.
void BM_TrimImage(benchmark::State& state) {
    const OnxipImageInfo page = Page(static_cast<uint8_t>(state.range(0)));
    if (!page.data) return state.SkipWithError("no memory");
    const int32_t sign = state.range(1) ? -1 : 1;
    for (auto _ : state) {
        OnxipImageInfo out{};
        if (trim::TrimImage(&page, &out, sign * 59, sign * 59, sign * 61, sign * 59, 255) != ONXIP_OK)
            return state.SkipWithError("trim failed");
        benchmark::DoNotOptimize(out.data);
        OnxipCommonFreeMem(out.data);
    }
    OnxipCommonFreeMem(page.data);
    Rate(state);
}
BENCHMARK(BM_TrimImage)->ArgNames({"bits", "margins"})->ArgsProduct({{24, 8, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// Inversion: every byte of the image, in place.
void BM_Invert(benchmark::State& state) {
    const OnxipImageInfo page = Page(static_cast<uint8_t>(state.range(0)));
    if (!page.data) return state.SkipWithError("no memory");
    for (auto _ : state) {
        geometry_kernels::InvertBytes(static_cast<uint8_t*>(page.data), page.dataSize);
        benchmark::ClobberMemory();
    }
    OnxipCommonFreeMem(page.data);
    Rate(state);
}
BENCHMARK(BM_Invert)->ArgNames({"bits"})->Arg(24)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

// Edge painting: 10 mm strips (118 pixels, 117 on the left for the 1-bit
// bits) in white (arg 1 = 0) or in the colour inside them (arg 1 = 1).
void BM_EraseEdge(benchmark::State& state) {
    OnxipImageInfo page = Page(static_cast<uint8_t>(state.range(0)));
    if (!page.data) return state.SkipWithError("no memory");
    const int32_t colour = state.range(1) ? -1 : 1;
    for (auto _ : state) {
        EraseEdge::FillEdges(&page, colour, 118, 118, 117, 118, false);
        benchmark::ClobberMemory();
    }
    OnxipCommonFreeMem(page.data);
    Rate(state);
}
BENCHMARK(BM_EraseEdge)->ArgNames({"bits", "ring"})->ArgsProduct({{24, 8, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// Resolution change: 300 to 200 dpi (linear) at 24 and 8 bits, a 1-bit page
// 300 to 400 dpi through 8 bits, and a 1-bit page doubled from 600 dpi.
void BM_ChangeResolution(benchmark::State& state) {
    const auto bits = static_cast<uint8_t>(state.range(0));
    const auto from = static_cast<uint16_t>(state.range(1));
    const auto to = static_cast<int32_t>(state.range(2));
    const OnxipImageInfo page = Page(bits, from);
    if (!page.data) return state.SkipWithError("no memory");
    for (auto _ : state) {
        OnxipImageInfo image = page;
        if (CustReso::Resize(&image, to, 2) != ONXIP_OK) return state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(image.data);
        OnxipCommonFreeMem(image.data);
    }
    OnxipCommonFreeMem(page.data);
    Rate(state);
}
BENCHMARK(BM_ChangeResolution)
    ->ArgNames({"bits", "from", "to"})
    ->Args({24, 300, 200})
    ->Args({8, 300, 200})
    ->Args({1, 300, 400})
    ->Args({1, 600, 1200})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
