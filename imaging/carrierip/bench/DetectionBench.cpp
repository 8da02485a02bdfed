// Carrier-sheet detection on an A4 page at 300 dpi: a carrier sheet (band of
// 4 mm rectangles at the top) and a plain page, grey and colour.
#include "imaging/carrierip/Detection.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/UniteImage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 4 mm is 4 / 25.4 x 300 = 47.2 pixels, cut to 47.
constexpr int32_t kWidth = 2480, kHeight = 3508, kRect = 47;  // 4 mm at 300 dpi

// The record points into the page's own vector, so a copied Page would still refer to the pixels
// of the one it was copied from.
struct Page {
    std::vector<uint8_t> bits;
    UniteImage image;
    Page(int32_t bpp, bool band) {
        const int32_t bytes = bpp / 8, stride = (kWidth * bytes + 3) / 4 * 4;
        bits.assign(static_cast<size_t>(stride) * kHeight, 255);
        // The band is 200 rows, about 17 mm. Even-numbered rectangles are dark, starting at the
        // left edge; the rest keep the white fill.
        if (band)
            for (int32_t y = 0; y < 200; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    if ((x / kRect) % 2 == 0)
                        for (int32_t k = 0; k < bytes; ++k) bits[static_cast<size_t>(y) * stride + x * bytes + k] = 10;
        image = UniteImage{bits.data(), bpp, 0, kWidth, kHeight, stride, stride * kHeight, 300, 300, 0, 0,
                           kWidth - 1, kHeight - 1};
    }
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count; the static makes the attach happen once per process.
void Attach() {
    static const bool once = [] {
        const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        EngineAttach(dir + "/carrierip.so");
        return true;
    }();
    (void)once;
}

void BM_DetectSheet(benchmark::State& state) {
    Attach();
    Page page(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    // In 0.1 mm, so 10 mm to 200 mm: about pixels 118 to 2362, inside the 2480 of the page.
    const SheetArea area{0, 0, 100, 2000};
    // One pass runs both detection families, so the reported time is their sum.
    for (auto _ : state) {
        int32_t proc = 0, size = 0;
        benchmark::DoNotOptimize(isCarrierSheet2New(&page.image, &proc, &size, &area, 10, nullptr));
        benchmark::DoNotOptimize(isCarrierSheetNew(&page.image, &proc, &size, nullptr));
    }
}
BENCHMARK(BM_DetectSheet)->Args({8, 1})->Args({8, 0})->Args({24, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
