// Binarisation methods and 1-bit filters on an A4 page at 300 dpi.
#include <benchmark/benchmark.h>

#include "recognition/barimage/Binarize.h"
#include "recognition/barimage/BinarizeOld.h"
#include "recognition/barimage/ImpImage.h"

namespace {

constexpr LONG kWidth = 2480, kHeight = 3508;

// A grey page: light ground with a gentle gradient, lines of dark "words"
// and a few faint strokes, all drawn by code.
const CImpImage& GreyPage() {
    static const CImpImage page = [] {
        CImpImage image(kWidth, kHeight, 300, 300, 8);
        for (LONG y = 0; y < kHeight; ++y) {
            unsigned char* row = image.lp(y);
            for (LONG x = 0; x < kWidth; ++x) row[x] = static_cast<unsigned char>(215 + (x + y) % 29);
        }
        for (LONG y = 150; y + 40 < kHeight; y += 60)
            for (LONG x = 150; x + 60 < kWidth; x += 90) {
                const LONG ink = ((x / 90 + y / 60) % 7 == 0) ? 170 : 40;
                image.Box(RECT{x, y, x + 55 - (x / 7 + y) % 20, y + 30}, 0, 0, ink);
                image.Line(x, y + 35, x + 50, y + 38, 0, 2, ink);
            }
        return image;
    }();
    return page;
}

const CImpImage& ColourPage() {
    static const CImpImage page = [] {
        CImpImage image = GreyPage().Copy(nullptr, 24);
        image.Box(RECT{300, 300, 1200, 900}, 0, 0, 0xE06040);
        return image;
    }();
    return page;
}

const CImpImage& BitPage() {
    static const CImpImage page = [] {
        CImpImage image;
        CImpBinarize::BinarizeOtsu(image, GreyPage(), nullptr, nullptr);
        // Specks for the noise filter.
        for (LONG y = 20; y < kHeight; y += 37)
            for (LONG x = 20; x < kWidth; x += 53) image.setPix(x, y, 1);
        return image;
    }();
    return page;
}

void BM_Otsu_Grey(benchmark::State& state) {
    CImpImage dst;
    for (auto _ : state) CImpBinarize::BinarizeOtsu(dst, GreyPage(), nullptr, nullptr);
}
BENCHMARK(BM_Otsu_Grey)->Unit(benchmark::kMillisecond);

void BM_ShiftOtsu_Colour(benchmark::State& state) {
    CImpImage dst;
    for (auto _ : state) CImpBinarize::BinarizeShiftOtsu(dst, ColourPage(), nullptr, 0.3, nullptr);
}
BENCHMARK(BM_ShiftOtsu_Colour)->Unit(benchmark::kMillisecond);

void BM_Slice_Grey(benchmark::State& state) {
    CImpImage dst;
    for (auto _ : state) CImpBinarize::BinarizeSlice(dst, GreyPage(), 128, 0);
}
BENCHMARK(BM_Slice_Grey)->Unit(benchmark::kMillisecond);

void BM_ExtNiblack_Grey(benchmark::State& state) {
    CImpImage dst;
    for (auto _ : state) CImpBinarize::BinarizeExtNiblack(dst, GreyPage(), nullptr);
}
BENCHMARK(BM_ExtNiblack_Grey)->Unit(benchmark::kMillisecond);

void BM_ExtNiblack_Colour(benchmark::State& state) {
    CImpImage dst;
    for (auto _ : state) CImpBinarize::BinarizeExtNiblack(dst, ColourPage(), nullptr);
}
BENCHMARK(BM_ExtNiblack_Colour)->Unit(benchmark::kMillisecond);

// Options: 0 window form, 1 quadrant windows, 7 everything.
void BM_WindowNiblack(benchmark::State& state) {
    CImpBinarizeOld::tag_NIBLACK p = *CImpBinarizeOld::getDefNiblackParam();
    p.options = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        CImpImage image(GreyPage());
        CImpBinarizeOld::Niblack(image, &p, nullptr);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_WindowNiblack)->Arg(0)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_Dropout(benchmark::State& state) {
    for (auto _ : state) {
        CImpImage image(ColourPage());
        image.Dropout(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_Dropout)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

// A fresh copy per iteration: the operations work in place.
template <typename Op>
void RunOnBits(benchmark::State& state, Op op) {
    for (auto _ : state) {
        state.PauseTiming();
        CImpImage image = BitPage().Copy(nullptr, 0);
        state.ResumeTiming();
        op(image);
        benchmark::DoNotOptimize(image.data);
    }
}

void BM_Expand3x3(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.Expand(1); }); }
BENCHMARK(BM_Expand3x3)->Unit(benchmark::kMillisecond);
void BM_ExpandH(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.hExpand(10); }); }
BENCHMARK(BM_ExpandH)->Unit(benchmark::kMillisecond);
void BM_ExpandV(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.vExpand(10); }); }
BENCHMARK(BM_ExpandV)->Unit(benchmark::kMillisecond);
void BM_ExpandK(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.kExpand(4); }); }
BENCHMARK(BM_ExpandK)->Unit(benchmark::kMillisecond);
void BM_RuleFilter(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.Filter(); }); }
BENCHMARK(BM_RuleFilter)->Unit(benchmark::kMillisecond);
void BM_Noisecut(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.Noisecut(3); }); }
BENCHMARK(BM_Noisecut)->Unit(benchmark::kMillisecond);
void BM_EdgeA(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.aEdge(0); }); }
BENCHMARK(BM_EdgeA)->Unit(benchmark::kMillisecond);
void BM_EdgeV(benchmark::State& state) { RunOnBits(state, [](CImpImage& i) { i.vEdge(2); }); }
BENCHMARK(BM_EdgeV)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
