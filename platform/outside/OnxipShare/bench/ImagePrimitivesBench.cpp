// OnxipShare's primitives on A4 pages at 300 dpi (2480 x 3508 pixels), each
// beside a plain copy of the same image (BM_Copy with the same depth): the
// copy is the floor that a one-pass primitive can approach.
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The width is a multiple of 8 and the height is not. In the 8-bit odd turns, 3504 rows go through
// 8 x 8 blocks and the last four through the per-pixel path, while a 1-bit row fills 310 whole
// bytes and leaves a half turn no pad bits to shift out.
constexpr int32_t kW = 2480, kH = 3508;

// Rows are padded to a multiple of four bytes: at 2480 pixels the step is 312 for 1 bit (310
// used), 2480 for 8 bits and 7440 for 24 bits. step must stay declared before px, whose size is
// computed from it.
struct Page {
    int32_t w, h, bpp, step;
    std::vector<uint8_t> px;
    // The fixed seed gives pages of equal size the same bytes in every run, so timings compare
    // like with like. Destination pages are filled too, which touches their memory before the
    // timed loop starts.
    Page(int32_t width, int32_t height, int32_t bits)
        : w(width), h(height), bpp(bits), step(((width * bits + 7) / 8 + 3) & ~3),
          px(static_cast<size_t>(step) * height) {
        std::mt19937 rng(5);
        for (auto& b : px) b = static_cast<uint8_t>(rng());
    }
};

// Call it after the timed loop, when the iteration count is final. Bytes are those of the page
// passed in, row padding included; callers pass the source, so a resize is rated by what it reads,
// not by its smaller output.
void Rate(benchmark::State& state, const Page& p) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.step * p.h);
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Copy(benchmark::State& state) {
    const Page src(kW, kH, static_cast<int32_t>(state.range(0)));
    Page dst(kW, kH, src.bpp);
    for (auto _ : state) {
        for (int32_t y = 0; y < src.h; ++y)
            std::memcpy(dst.px.data() + static_cast<size_t>(y) * dst.step, src.px.data() + static_cast<size_t>(y) * src.step,
                        static_cast<size_t>(src.step));
        benchmark::DoNotOptimize(dst.px.data());
    }
    Rate(state, src);
}
BENCHMARK(BM_Copy)->ArgName("bits")->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_TurnQuarter(benchmark::State& state) {
    const Page src(kW, kH, static_cast<int32_t>(state.range(0)));
    const auto turns = static_cast<int32_t>(state.range(1));
    // Odd turns swap the sides, so the destination is 3508 wide and 2480 high; a half turn keeps
    // the shape.
    Page dst(turns == 2 ? kW : kH, turns == 2 ? kH : kW, src.bpp);
    // The turn call has no tile parameter, so the tile has to be set before the loop.
    OnxipShareSetTurnTile(static_cast<int32_t>(state.range(2)));
    for (auto _ : state) {
        OnxipShareTurnQuarter(src.px.data(), src.step, dst.px.data(), dst.step, kW, kH, src.bpp, turns);
        benchmark::DoNotOptimize(dst.px.data());
    }
    OnxipShareSetTurnTile(10);
    Rate(state, src);
}
// The product gives nine runs with one tile value; the three added runs vary the tile for a single
// quarter turn.
BENCHMARK(BM_TurnQuarter)
    ->ArgNames({"bits", "turns", "tile"})
    ->ArgsProduct({{1, 8, 24}, {1, 2, 3}, {10}})
    ->Args({8, 1, 2})
    ->Args({8, 1, 64})
    ->Args({24, 1, 4})
    ->Unit(benchmark::kMillisecond);

// 300 to 200 dpi (the resolution change), to 150 dpi (the deskew's analysis
// image, nearest: every second pixel) and to the 100 dpi work image.
void BM_Resize(benchmark::State& state) {
    const Page src(kW, kH, static_cast<int32_t>(state.range(0)));
    const double f = static_cast<double>(state.range(1)) / 300.0;
    const auto interpolation = static_cast<int32_t>(state.range(2));
    // The cast drops the fraction: at 200 dpi, 1653.33 x 2338.67 becomes 1653 x 2338. The resize
    // still gets the exact factor f, not the ratio of the rounded sizes.
    Page dst(static_cast<int32_t>(kW * f), static_cast<int32_t>(kH * f), src.bpp);
    const OnxipShareRect sr{0, 0, kW, kH}, dr{0, 0, dst.w, dst.h};
    int32_t size = 0;
    // The work size depends on both rectangles, the channel count (1 or 3) and the interpolation.
    // One buffer serves all iterations, which keeps its allocation out of the timing.
    OnxipShareResizeWorkSize(sr, dr, src.bpp / 8, interpolation, &size);
    void* work = OnxipShareAllocWork(size);
    // Any depth other than 8 takes the 24-bit function, so another depth in the argument list
    // needs its own branch here.
    auto resize = src.bpp == 8 ? OnxipShareResize8 : OnxipShareResize24;
    for (auto _ : state) {
        resize(src.px.data(), {kW, kH}, src.step, sr, dst.px.data(), dst.step, dr, f, f, 0, 0, interpolation, work);
        benchmark::DoNotOptimize(dst.px.data());
    }
    OnxipShareFreeWork(work);
    Rate(state, src);
}
BENCHMARK(BM_Resize)
    ->ArgNames({"bits", "dpi", "interp"})
    ->ArgsProduct({{8, 24}, {200, 150, 100}, {kOnxipShareNearest, kOnxipShareLinear, kOnxipShareCubic}})
    ->Unit(benchmark::kMillisecond);

// A 3 degree deskew of the whole page, as the cropping library turns it;
// content deskew turns it linearly with smoothed edges.
void BM_Rotate(benchmark::State& state) {
    const Page src(kW, kH, static_cast<int32_t>(state.range(0)));
    const auto interpolation = static_cast<int32_t>(state.range(1));
    Page dst(kW, kH, src.bpp);
    auto rotate = src.bpp == 8 ? OnxipShareRotate8 : OnxipShareRotate24;
    for (auto _ : state) {
        rotate(src.px.data(), {kW, kH}, src.step, {0, 0, kW, kH}, dst.px.data(), dst.step, {0, 0, kW, kH}, 3.0,
               -90.0, 60.0, interpolation);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Rate(state, src);
}
BENCHMARK(BM_Rotate)
    ->ArgNames({"bits", "interp"})
    ->ArgsProduct({{8, 24},
                   {kOnxipShareNearest, kOnxipShareLinear, kOnxipShareCubic, kOnxipShareLinear | kOnxipShareSmoothEdge}})
    ->Unit(benchmark::kMillisecond);

void BM_Widen(benchmark::State& state) {
    const Page src(kW, kH, 8);
    int32_t step = 0;
    // The allocator also sets step, which the widening needs for its destination rows.
    int16_t* dst = OnxipShareAllocImage16(kW, kH, &step);
    for (auto _ : state) {
        OnxipShareWiden8To16(src.px.data(), src.step, dst, step, kW, kH);
        benchmark::DoNotOptimize(dst);
    }
    OnxipShareFreeImage16(dst);
    Rate(state, src);
}
BENCHMARK(BM_Widen)->Unit(benchmark::kMillisecond);

void BM_Filter16(benchmark::State& state) {
    const Page src(kW, kH, 8);
    int32_t step = 0, outStep = 0;
    int16_t* wide = OnxipShareAllocImage16(kW, kH, &step);
    int16_t* out = OnxipShareAllocImage16(kW, kH, &outStep);
    OnxipShareWiden8To16(src.px.data(), src.step, wide, step, kW, kH);
    // The weights sum to -9. For pixels from 0 to 255 the result lies between -29835 and 27540,
    // which fits int16_t.
    const int32_t kernel[25] = {4, 7, 8, 7, 4, 7, 1, -16, 1, 7, 8, -16, -53, -16, 8, 7, 1, -16, 1, 7, 4, 7, 8, 7, 4};
    // step counts bytes, so two rows are skipped through a byte pointer and two pixels through the
    // int16_t one. From pixel (2, 2), an output of 2476 x 3504 keeps the 5 x 5 window inside the
    // image.
    const auto* start = reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(wide) + 2 * step) + 2;
    for (auto _ : state) {
        OnxipShareFilter16(start, step, out, outStep, kW - 4, kH - 4, kernel, 5, 5, 2, 2, 1);
        benchmark::DoNotOptimize(out);
    }
    OnxipShareFreeImage16(out);
    OnxipShareFreeImage16(wide);
    Rate(state, src);
}
BENCHMARK(BM_Filter16)->Unit(benchmark::kMillisecond);

void BM_ReplaceBelow(benchmark::State& state) {
    // The operation works in place, so from the second iteration on it reads its own output.
    Page img(kW, kH, 8);
    for (auto _ : state) {
        OnxipShareReplaceBelow8(img.px.data(), img.step, kW, kH, 1, 7);
        benchmark::DoNotOptimize(img.px.data());
    }
    Rate(state, img);
}
BENCHMARK(BM_ReplaceBelow)->Unit(benchmark::kMillisecond);

void BM_Median(benchmark::State& state) {
    const Page src(kW, kH, 8);
    const auto m = static_cast<int32_t>(state.range(0));
    // The border the mask needs on each side: mask 3 gives 1 and an output of 2478 x 3506, mask 5
    // gives 2 and 2476 x 3504.
    const int32_t r = m / 2;
    Page dst(kW, kH, 8);
    for (auto _ : state) {
        OnxipShareMedian8(src.px.data() + r * src.step + r, src.step, dst.px.data(), dst.step, kW - 2 * r,
                          kH - 2 * r, m, m, r, r);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Rate(state, src);
}
BENCHMARK(BM_Median)->ArgName("mask")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_Smooth24(benchmark::State& state) {
    const Page src(kW, kH, 24);
    Page dst(kW, kH, 24);
    for (auto _ : state) {
        // Six bytes are two 24-bit pixels, so the 5 x 5 mask has its two-pixel border on every
        // side.
        OnxipShareSmooth24(src.px.data() + 2 * src.step + 6, src.step, dst.px.data(), dst.step, kW - 4, kH - 4,
                           kOnxipShareMask5x5);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Rate(state, src);
}
BENCHMARK(BM_Smooth24)->Unit(benchmark::kMillisecond);

void BM_CrossMedian8(benchmark::State& state) {
    const Page src(kW, kH, 8);
    Page dst(kW, kH, 8);
    for (auto _ : state) {
        OnxipShareCrossMedian8(src.px.data() + src.step + 1, src.step, dst.px.data(), dst.step, kW - 2, kH - 2);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Rate(state, src);
}
BENCHMARK(BM_CrossMedian8)->Unit(benchmark::kMillisecond);

// The show-through check's 13 x 13 spread of a 0/1 mask.
void BM_Erode(benchmark::State& state) {
    Page src(kW, kH, 8);
    // About one byte in 64 becomes 0, so a 13 x 13 window holds between two and three zeros on
    // average.
    for (auto& b : src.px) b = b < 4 ? 0 : 1;
    Page dst(kW, kH, 8);
    // One byte per cell of 13 x 13. The array size, the anchor 6 and the 12 pixels taken off each
    // side length must change together.
    uint8_t element[169];
    OnxipShareMakeElement(1, element, 6, 13, 13);
    for (auto _ : state) {
        OnxipShareErode8(src.px.data() + 6 * src.step + 6, src.step, dst.px.data(), dst.step, kW - 12, kH - 12,
                         element, 13, 13, 6, 6);
        benchmark::DoNotOptimize(dst.px.data());
    }
    Rate(state, src);
}
BENCHMARK(BM_Erode)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace; it runs the benchmarks
// registered above.
BENCHMARK_MAIN();
