// The pixel steps of the figure analysis on a figure-sized window: the cross
// erosion of a cut image, and the pixel lists and rings of a label map with
// a few thousand character-sized components (hollow 14 x 18 frames in a
// grid, as a page of text gives).
#include <benchmark/benchmark.h>

#include <vector>

#include "ocr/Color/Clique.h"
#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/tools/Label.h"

namespace {

constexpr int kMapWidth = 1200, kMapHeight = 1600, kCellW = 20, kCellH = 24;

// A label map and its matching component list, where a component's label is also its index in the
// list. 1200 / 20 = 60 columns by 1600 / 24 = 66 rows give 3960 components, which fits the 16-bit
// labels; the last 16 map rows stay empty.
struct LabelledGrid {
    std::vector<uint16_t> map;
    std::vector<LabelRect> components;
    int count = 0;
    // components(1) makes a zeroed entry 0, because the tools count components from 1 and label 0
    // is the background.
    LabelledGrid() : map(static_cast<size_t>(kMapWidth) * kMapHeight, 0), components(1) {
        for (int gy = 0; gy + kCellH <= kMapHeight; gy += kCellH)
            for (int gx = 0; gx + kCellW <= kMapWidth; gx += kCellW) {
                const auto id = static_cast<uint16_t>(++count);
                // The frame starts 3 pixels into its cell and is 14 x 18 pixels, which leaves six
                // blank pixels between neighbours, so no two components touch.
                const int x1 = gx + 3, y1 = gy + 3, x2 = x1 + 13, y2 = y1 + 17;
                uint32_t pixels = 0;
                // Draws walls two pixels thick around an empty middle of 10 x 14: 14 * 18 - 140 =
                // 112 pixels, counted here so that the record agrees with the map.
                for (int y = y1; y <= y2; ++y)
                    for (int x = x1; x <= x2; ++x)
                        if (y - y1 < 2 || y2 - y < 2 || x - x1 < 2 || x2 - x < 2) {
                            map[static_cast<size_t>(y) * kMapWidth + x] = id;
                            ++pixels;
                        }
                components.push_back({id, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                      static_cast<uint16_t>(x2), static_cast<uint16_t>(y2), 0, pixels});
            }
    }
};

void BM_ErodeCross(benchmark::State& state) {
    // The texture list lives in the thread's state; without that state a block cannot be recorded
    // and texture_alloc returns null.
    global_data_init();
    const int width = 2480, height = 3508, bytes = width / 8;
    std::vector<uint8_t> cut(static_cast<size_t>(bytes) * height);
    unsigned seed = 5;
    for (auto& b : cut) {
        seed = seed * 1103515245u + 12345u;
        // The fixed seed gives the same image in each run. ORing two shifts of it leaves roughly
        // three bits in four black.
        b = static_cast<uint8_t>((seed >> 16) | (seed >> 20));
    }
    for (auto _ : state) {
        figure_texture_reset();
        uint8_t* out = nullptr;
        // The region's rows take 2479 / 8 - 0 / 8 + 1 = 310 bytes, equal to width / 8, so the
        // buffer has the row length the erosion expects.
        benchmark::DoNotOptimize(bits_erode_cross(cut.data(), 0, 0, width - 1, height - 1, 1, &out));
        figure_texture_free();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cut.size()));
}
BENCHMARK(BM_ErodeCross)->Unit(benchmark::kMillisecond);

void BM_ComponentPixelLists(benchmark::State& state) {
    global_data_init();
    const LabelledGrid grid;
    for (auto _ : state) {
        figure_texture_reset();
        ComponentPixels* lists = nullptr;
        benchmark::DoNotOptimize(components_pixel_lists(kMapWidth, grid.map.data(), grid.components.data(),
                                                        grid.count, &lists));
        // Frees the lists together with their point blocks, as they come from the texture list;
        // free_pixel_lists is not needed here.
        figure_texture_free();
    }
    state.counters["components"] = grid.count;
}
BENCHMARK(BM_ComponentPixelLists)->Unit(benchmark::kMillisecond);

void BM_ComponentRings(benchmark::State& state) {
    global_data_init();
    const LabelledGrid grid;
    for (auto _ : state) {
        figure_texture_reset();
        RingSet* rings = nullptr;
        benchmark::DoNotOptimize(
            components_ring_sets(kMapWidth, grid.map.data(), grid.components.data(), grid.count, &rings));
        figure_texture_free();
    }
    state.counters["components"] = grid.count;
}
BENCHMARK(BM_ComponentRings)->Unit(benchmark::kMillisecond);

// Cliques of the compatibility of 60 candidate groups, about half of the
// pairs compatible.
void BM_CliqueSearch(benchmark::State& state) {
    global_data_init();
    const int n = 60;
    std::vector<int32_t> m(n * n, 0);
    unsigned seed = 11;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            seed = seed * 1103515245u + 12345u;
            // Each of the 60 * 59 / 2 = 1770 pairs is drawn once and written to both halves, which
            // keeps the matrix symmetric; the diagonal stays 0.
            m[a * n + b] = m[b * n + a] = ((seed >> 16) % 100) < 30;
        }
    for (auto _ : state) {
        figure_texture_reset();
        int count = 0;
        int32_t* flat = nullptr;
        benchmark::DoNotOptimize(clique_enumerate_flat(n, m.data(), &count, &flat));
        figure_texture_free();
    }
}
BENCHMARK(BM_CliqueSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
