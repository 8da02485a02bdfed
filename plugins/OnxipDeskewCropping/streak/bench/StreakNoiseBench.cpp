// The streak-noise detector and remover on an A4 page at 300 dpi (2480 x
// 3508, 24 bits): a white backing with a paper document, with no streak,
// and with three streaks of one to three columns to find and fill in.
#include "plugins/OnxipDeskewCropping/streak/StreakNoiseDetector.h"

#include "pipeline/include/OnxipRecords.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A row is 7440 bytes, already a multiple of four, so the rounding adds no padding at this width.
constexpr uint32_t kWidth = 2480, kHeight = 3508, kStride = (kWidth * 3 + 3) & ~3u;

std::vector<uint8_t> DrawA4(int streaks) {
    std::vector<uint8_t> px(static_cast<size_t>(kStride) * kHeight, 250);
    for (uint32_t y = 100; y < kHeight - 100; ++y) {
        uint8_t* row = px.data() + static_cast<size_t>(y) * kStride;
        for (uint32_t x = 60; x < kWidth - 60; ++x) row[3 * x] = 236, row[3 * x + 1] = 234, row[3 * x + 2] = 228;
        // Twelve of every 60 rows carry a dark bar from column 200 to 2279, standing in for lines
        // of text.
        if (y % 60 < 12)
            std::memset(row + 3 * 200, 30, 3 * (kWidth - 400));
    }
    for (int s = 0; s < streaks; ++s) {
        // Streaks start at columns 500, 1200 and 1900, one, two and three wide; a fourth would
        // start at 2600, past the row's end.
        const uint32_t x = 500 + 700 * s, n = 1 + s;
        // The darkest byte drawn is 30, so taking 30 off reaches 0 without wrapping round.
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t c = 3 * x; c < 3 * (x + n); ++c) px[static_cast<size_t>(y) * kStride + c] -= 30;
    }
    return px;
}

void BM_RemoveStreakNoise(benchmark::State& state) {
    const std::vector<uint8_t> page = DrawA4(static_cast<int>(state.range(0)));
    std::vector<uint8_t> work = page;
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = 24;
    image.width = kWidth;
    image.height = kHeight;
    image.bytesPerLine = kStride;
    image.dpi = 300;
    image.data = work.data();
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    record.bytes61[1] = 2;  // white backing
    for (auto _ : state) {
        state.PauseTiming();
        // Removal edits the pixels in place, so each pass needs the streaks put back; the copy is
        // kept out of the measured time.
        std::memcpy(work.data(), page.data(), page.size());
        state.ResumeTiming();
        int32_t count = -1;
        benchmark::DoNotOptimize(RemoveStreakNoiseImage(&image, &record, &count));
        // Each streak counts once per colour channel, so three give 9; starting from -1 makes an
        // unwritten count fail even with no streaks.
        if (count != 3 * static_cast<int32_t>(state.range(0))) return state.SkipWithError("streaks not found");
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RemoveStreakNoise)->ArgName("streaks")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
