// The page image of the layout analysis from an A4 page at 300 dpi: the
// reduction by the resolution, the conversion and the top-down copy of
// bitmap2myimg, and the reduction alone.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/PageImage.h"
#include "platform/base/Bitmap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

// Builds a device-independent bitmap in one buffer: 40 header bytes, the palette, then the pixels.
// The fixed seed gives the same noise on each run, so timings compare like with like.
std::vector<uint8_t> Page(int depth) {
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(depth);
    const int palette = bmi_palette_count(&h);
    std::vector<uint8_t> dib(40 + 4 * palette + bmi_image_size(&h));
    std::memcpy(dib.data(), &h, 40);
    // For a two-colour palette entry 0 becomes white and entry 1 stays black, so a set bit is a
    // dark pixel. The fourth byte of the entry stays 0. Palettes of other sizes are left all zero.
    if (palette == 2) std::memset(dib.data() + 40, 255, 3);
    std::mt19937 random(7);
    for (size_t i = 40 + 4 * palette; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>(random());
    return dib;
}

void Myimg(benchmark::State& state, int depth, int dpi) {
    const std::vector<uint8_t> dib = Page(depth);
    const ColorPageRecord page{0, dib.data(), dpi, 0, 0, nullptr, 0};
    for (auto _ : state) {
        void* image = nullptr;
        double resolution = 0;
        if (bitmap2myimg(&page, &image, &resolution, 0x7) != 0) state.SkipWithError("bitmap2myimg failed");
        benchmark::DoNotOptimize(image);
        // The release is part of the timed loop, so the figures cover making and freeing the
        // image; without it each iteration would leave one behind.
        bitmap2myimg_free(&page, image);
    }
}

void BM_Myimg24bit300dpi(benchmark::State& state) { Myimg(state, 24, 300); }
void BM_Myimg1bit300dpi(benchmark::State& state) { Myimg(state, 1, 300); }
// Same pixels as the run above; only the stated resolution differs, so a gap between the two comes
// from how the conversion treats it.
void BM_Myimg1bit300dpiAs600(benchmark::State& state) { Myimg(state, 1, 600); }

// The argument is the bit depth, 1, 8 or 24 as registered below; the page is built once, outside
// the timing.
void BM_Reduce(benchmark::State& state) {
    const std::vector<uint8_t> dib = Page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        void* reduced = bmi_reduce(dib.data(), 2, 0);
        benchmark::DoNotOptimize(reduced);
        bmi_free(reduced);
    }
}

}  // namespace

BENCHMARK(BM_Myimg24bit300dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Myimg1bit300dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Myimg1bit300dpiAs600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reduce)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
