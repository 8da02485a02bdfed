// The binarisation exports on an A4 grey page at 300 dpi: paper with sensor
// noise under a gentle illumination gradient and lines of text-sized strokes,
// with the parameters the OCR engine and table extraction pass.
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/OtsuThreshold.h"
#include "platform/base/Bitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
// Rounds the row up to a multiple of 4 bytes, as bitmap rows require; 2480 already is one, so rows
// carry no padding.
constexpr int kStride = (kWidth + 3) / 4 * 4;

// The page is drawn on the first call and then shared by the benchmarks, which only read it. The
// calls stand before the timing loops, so drawing is not measured, and the fixed seed gives the
// same noise on each run.
const std::vector<uint8_t>& A4Page() {
    static const std::vector<uint8_t> page = [] {
        std::vector<uint8_t> g(static_cast<size_t>(kStride) * kHeight);
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> noise(-6, 6);
        // Paper loses one grey level every 60 columns, from 235 on the left to 194 on the right.
        // With noise of up to 6 either way the values stay within 188 to 241, so the cast to a
        // byte cannot wrap.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) g[static_cast<size_t>(y) * kStride + x] = static_cast<uint8_t>(235 - x / 60 + noise(rng));
        for (int y = 300; y + 40 < kHeight - 300; y += 60)
            for (int x = 250; x + 20 < kWidth - 250; x += 24)
                for (int r = y; r < y + 30; ++r)
                    for (int c = x; c < x + 4 + (x / 24) % 6; ++c) g[static_cast<size_t>(r) * kStride + c] = 30;
        return g;
    }();
    return page;
}

plat::BITMAPINFOHEADER A4Header() {
    plat::BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 8;
    return h;
}

// Calls the grid function directly on the grey pixels with a buffer allocated once, so building
// the grey region and allocating the image are not in the time, unlike in the benchmarks of the
// exports.
void BM_NiblackGrid(benchmark::State& state) {
    const auto& page = A4Page();
    const int n = static_cast<int>(state.range(0));
    const int stride = binarizer::BinImgStride(kWidth);
    std::vector<uint8_t> out(static_cast<size_t>(stride) * kHeight);
    for (auto _ : state) {
        binarizer::NiblackGridBinarize(page.data(), kWidth, kHeight, kStride, n, -0.1f, 0, 8.0f, out.data(), stride);
        benchmark::DoNotOptimize(out.data());
    }
    // One item is one page, so the reported rate is pages per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NiblackGrid)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

// The per-pixel export, on a 512 x 512 region of the page (a whole page
// takes seconds: it measures a full window at every pixel).
void BM_NiblackDeltaGRegion(benchmark::State& state) {
    const auto& page = A4Page();
    const auto header = A4Header();
    for (auto _ : state) {
        uint8_t* out = nullptr;
        int stride = 0;
        // The corners are inclusive: 1000 to 1511 is 512 pixels each way.
        NiblackDeltaG(&header, page.data(), 7, -0.1f, 0, 8.0f, &out, &stride, 1000, 1000, 1511, 1511);
        FreeBinImg(out);
    }
}
BENCHMARK(BM_NiblackDeltaGRegion)->Unit(benchmark::kMillisecond);

// The exports the OCR engine and table extraction call on whole pages.
void BM_NoiseRemoveFast(benchmark::State& state) {
    const auto& page = A4Page();
    const auto header = A4Header();
    const int window = static_cast<int>(state.range(0));
    for (auto _ : state) {
        uint8_t* out = nullptr;
        int stride = 0;
        Niblack_DeltaG_NoizeRemove_fast(&header, page.data(), window, -0.1f, 8.0f, 8.0f, 6, &out, &stride, 0, 0,
                                        kWidth - 1, kHeight - 1);
        // Each call hands out a new image, so it has to be freed inside the loop; the time
        // includes allocation and release.
        FreeBinImg(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoiseRemoveFast)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_NoiseRemoveTensenFast(benchmark::State& state) {
    const auto& page = A4Page();
    const auto header = A4Header();
    for (auto _ : state) {
        uint8_t* out = nullptr;
        int stride = 0;
        Niblack_DeltaG_NoizeRemove_Tensen_fast(&header, page.data(), 5, -0.1f, 8.0f, 8.0f, 7, 5, &out, &stride, 0, 0,
                                               kWidth - 1, kHeight - 1);
        FreeBinImg(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoiseRemoveTensenFast)->Unit(benchmark::kMillisecond);

// The per-pixel form, on the same 512 x 512 region as NiblackDeltaG.
void BM_NoiseRemovePerPixelRegion(benchmark::State& state) {
    const auto& page = A4Page();
    const auto header = A4Header();
    for (auto _ : state) {
        uint8_t* out = nullptr;
        int stride = 0;
        Niblack_DeltaG_NoizeRemove(&header, page.data(), 5, -0.1f, 8.0f, 8.0f, 6, &out, &stride, 1000, 1000, 1511,
                                   1511);
        FreeBinImg(out);
    }
}
BENCHMARK(BM_NoiseRemovePerPixelRegion)->Unit(benchmark::kMillisecond);

void BM_Otsu(benchmark::State& state) {
    const auto& page = A4Page();
    const auto header = A4Header();
    for (auto _ : state) {
        uint8_t* out = nullptr;
        int stride = 0;
        Otsu(&header, page.data(), 0, 0, kWidth - 1, kHeight - 1, &out, &stride);
        FreeBinImg(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Otsu)->Unit(benchmark::kMillisecond);

// The coarse stage of the block family (32-pixel blocks).
void BM_BlockOtsuCoarse(benchmark::State& state) {
    const auto& page = A4Page();
    const int stride = binarizer::BinImgStride(kWidth);
    std::vector<uint8_t> out(static_cast<size_t>(stride) * kHeight);
    for (auto _ : state) {
        // The vector starts zeroed, as the function requires, and later passes write the same bits
        // again. The page holds 77 x 109 whole blocks; the last 16 columns and 20 rows are left
        // out.
        binarizer::BlockOtsuCoarse(page.data(), kWidth, kHeight, kStride, 32, 10, out.data(), stride);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockOtsuCoarse)->Unit(benchmark::kMillisecond);

// The exports with a magnified stage, on the whole page; scale 3 as the
// OCR engine asks (its grey-image path passes a 24-bit page to NDG_SPNibFast).
const std::vector<uint8_t>& A4ColourPage() {
    static const std::vector<uint8_t> page = [] {
        const auto& grey = A4Page();
        // A row of 2480 pixels takes 7440 bytes, already a multiple of 4. The pixel offsets below
        // use this stride, which must match what the 24-bit header implies.
        const size_t stride = (static_cast<size_t>(kWidth) * 3 + 3) / 4 * 4;
        std::vector<uint8_t> c(stride * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int i = 0; i < 3; ++i) c[y * stride + x * 3 + i] = grey[static_cast<size_t>(y) * kStride + x];
        return c;
    }();
    return page;
}

// A fresh one is made for each iteration, so an image pointer from an earlier call, already freed,
// is not carried over.
struct Magnified {
    uint8_t* out = nullptr;
    int w = 0, h = 0, stride = 0;
};

// Takes any callable that fills a Magnified, which lets exports with different parameter lists
// share one loop. The callable must leave ownership of the image in m.out, because it is freed
// here.
template <class Call>
void RunMagnified(benchmark::State& state, Call call) {
    for (auto _ : state) {
        Magnified m;
        call(m);
        FreeBinImg(m.out);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NDG_SPNibFast(benchmark::State& state) {
    auto header = A4Header();
    // Depth and pixel data have to change together: the export is given the colour page, whose
    // rows are three times as long as the 8-bit ones.
    header.biBitCount = 24;
    const auto& page = A4ColourPage();
    RunMagnified(state, [&](Magnified& m) {
        NDG_SPNibFast(&header, page.data(), 15, -0.1f, 8.0f, 0, 13, 3, -0.3f, 10.0f, 0, &m.out, &m.w, &m.h, &m.stride,
                      0, 0, kWidth - 1, kHeight - 1);
    });
}
BENCHMARK(BM_NDG_SPNibFast)->Unit(benchmark::kMillisecond);

// NAME serves both as the function called and as the ending of the benchmark's name. The lambda
// parameter must stay named m, because KV_OUT, passed in through the variable arguments, refers to
// it.
#define KV_MAGNIFIED_BENCH(NAME, ...)                                                        \
    void BM_##NAME(benchmark::State& state) {                                              \
        const auto header = A4Header();                                                    \
        const auto& page = A4Page();                                                       \
        RunMagnified(state, [&](Magnified& m) { NAME(&header, page.data(), __VA_ARGS__); }); \
    }                                                                                      \
    BENCHMARK(BM_##NAME)->Unit(benchmark::kMillisecond);

#define KV_OUT &m.out, &m.w, &m.h, &m.stride
#define KV_PAGE 0, 0, kWidth - 1, kHeight - 1
// The arguments follow each export's own order, so the scale of 3 moves about. BinarizeMobile
// takes no KV_PAGE because it reads the page size from the header; at scale 3 its values select
// the same work as the BlkOtsu_SubPixel_Otsu entry.
KV_MAGNIFIED_BENCH(EdgeNib_SPNibFast, 15, -0.1f, 8.0f, 8.0f, 13, 3, -0.3f, 10.0f, 0, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(NDG_SPOtsu, 7, -0.1f, 8.0f, 0, 7, 3, 1.0f, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(NDG_TSubNibFast, 7, -0.1f, 8.0f, 0, 13, 3, -0.3f, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(EdgeNib_SPOtsu, 7, -0.1f, 8.0f, 8.0f, 7, 3, 1.0f, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(Niblack_DeltaG_PostProcess_SubPixel_Fast, 7, -0.1f, 8.0f, 8.0f, 3, -0.3f, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(BlkOtsu_SubPixel_NiblackF, 32, 10, 13, -0.3f, 10.0f, 0, 3, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(BlkOtsu_SubPixel_Otsu, 32, 10, 7, 3, 1.0f, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(BlkOtsu_TSubNibFast, 32, 10, 13, 3, -0.3f, KV_OUT, KV_PAGE)
KV_MAGNIFIED_BENCH(BinarizeMobile, 7, 0, 0, 0, 3, 1.0f, KV_OUT)
// The per-pixel members measure a window at every pixel: a 512 x 512 region.
KV_MAGNIFIED_BENCH(Niblack_DeltaG_PostProcess_SubPixel, 7, -0.1f, 8.0f, 8.0f, 3, -0.3f, KV_OUT, 1000, 1000, 1511, 1511)
KV_MAGNIFIED_BENCH(Niblack_DeltaG_PostProcess_SubPixel_Smooth2, 7, -0.1f, 8.0f, 8.0f, 3, -0.3f, KV_OUT, 1000, 1000,
                   1511, 1511)

// GetCharImg on a text line across the page: the fast export's result of a
// band of the page, copied afresh for each call.
void BM_GetCharImg(benchmark::State& state) {
    const auto header = A4Header();
    const auto& page = A4Page();
    uint8_t* line = nullptr;
    int stride = 0;
    // Rows 290 to 389 make a band of 100 rows, the height used for the buffer and the call below.
    // This binarisation runs once, before the timing starts.
    Niblack_DeltaG_NoizeRemove_fast(&header, page.data(), 7, -0.1f, 8.0f, 8.0f, 6, &line, &stride, 0, 290, kWidth - 1,
                                    389);
    std::vector<uint8_t> work(static_cast<size_t>(stride) * 100);
    for (auto _ : state) {
        // GetCharImg changes the image in place, so without the copy every pass after the first
        // would work on an already filtered line. The copy is part of the measured time.
        std::copy(line, line + work.size(), work.begin());
        GetCharImg(work.data(), kWidth, 100, stride);
        benchmark::DoNotOptimize(work.data());
    }
    // The source image is read by every iteration, so it can be released only after the loop.
    FreeBinImg(line);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCharImg)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
