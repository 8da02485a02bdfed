// The binarisation exports on an A4 grey page at 300 dpi: paper with sensor
// noise under a gentle illumination gradient and lines of text-sized strokes,
// with the parameters the OCR engine and table extraction pass.
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/OtsuThreshold.h"
#include "platform/base/Bitmap.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kStride = (kWidth + 3) / 4 * 4;

const std::vector<uint8_t>& A4Page() {
    static const std::vector<uint8_t> page = [] {
        std::vector<uint8_t> g(static_cast<size_t>(kStride) * kHeight);
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> noise(-6, 6);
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

void BM_NiblackGrid(benchmark::State& state) {
    const auto& page = A4Page();
    const int n = static_cast<int>(state.range(0));
    const int stride = binarizer::BinImgStride(kWidth);
    std::vector<uint8_t> out(static_cast<size_t>(stride) * kHeight);
    for (auto _ : state) {
        binarizer::NiblackGridBinarize(page.data(), kWidth, kHeight, kStride, n, -0.1f, 0, 8.0f, out.data(), stride);
        benchmark::DoNotOptimize(out.data());
    }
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
        binarizer::BlockOtsuCoarse(page.data(), kWidth, kHeight, kStride, 32, 10, out.data(), stride);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockOtsuCoarse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
