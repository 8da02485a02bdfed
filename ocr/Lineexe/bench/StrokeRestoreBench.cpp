// The field services of the data areas. Ruled lines per second through
// the eraser that keeps crossing strokes: a 3-row rule across an A4 width
// at 300 dpi (2480 columns) cut by a vertical stroke every 24 columns and a
// diagonal one every 96, as in a row of table text. Areas per second
// through the memo extraction: 20 lines of 60 characters, every third line
// slanted and uneven.
#include "ocr/Lineexe/FieldServices.h"

#include "ocr/base/TrackedAlloc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 120, kStride = kWidth / 8, kTop = 58, kBottom = 60;

void Set(std::vector<uint8_t>& rows, int x, int y) {
    rows[static_cast<size_t>(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

std::vector<uint8_t> RuledRow() {
    std::vector<uint8_t> rows(static_cast<size_t>(kStride) * kHeight);
    for (int y = kTop; y <= kBottom; ++y)
        for (int x = 0; x < kWidth; ++x) Set(rows, x, y);
    for (int x = 8; x + 3 < kWidth; x += 24)
        for (int y = 30; y < 90; ++y)
            for (int k = 0; k < 3; ++k) Set(rows, x + k, y);
    for (int x = 40; x + 40 < kWidth; x += 96)
        for (int i = 0; i < 30; ++i) Set(rows, x + i, 75 - i), Set(rows, x + i + 1, 75 - i);
    return rows;
}

void BM_RestoreStrokesAcrossARule(benchmark::State& state) {
    const std::vector<uint8_t> source = RuledRow();
    std::vector<uint8_t> rows = source;
    const int32_t lanes[6] = {1, 5, 3, 3, 5, 1};
    for (auto _ : state) {
        state.PauseTiming();
        rows = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            ep_restore_strokes(kEraseHorizontal, rows.data(), kWidth, kStride, kHeight, 0, kTop, kWidth - 1, kBottom, lanes));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RestoreStrokesAcrossARule);

std::vector<MemoComponent> MemoArea() {
    std::vector<MemoComponent> c(1);
    for (int line = 0; line < 20; ++line)
        for (int i = 0; i < 60; ++i) {
            MemoComponent m{};
            m.id = static_cast<uint16_t>(c.size());
            const bool uneven = line % 3 == 2;
            const int h = uneven ? 20 + (i * 7) % 15 : 30, y = 10 + line * 45 - (uneven ? i / 4 : 0);
            m.x1 = static_cast<uint16_t>(10 + i * 26), m.x2 = static_cast<uint16_t>(m.x1 + 19);
            m.y1 = static_cast<uint16_t>(y), m.y2 = static_cast<uint16_t>(y + h - 1);
            m.parent = m.id;
            m.result[1] = static_cast<uint16_t>(uneven ? 2000 : 600);
            c.push_back(m);
        }
    return c;
}

void BM_MemoExtractArea(benchmark::State& state) {
    const std::vector<MemoComponent> source = MemoArea();
    std::vector<MemoComponent> c = source;
    for (auto _ : state) {
        state.PauseTiming();
        c = source;
        state.ResumeTiming();
        MemoLine* lines = nullptr;
        int n = 0;
        benchmark::DoNotOptimize(memo_extract(static_cast<int>(c.size()) - 1, c.data(), &lines, &n));
        tracked_free(lines, __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoExtractArea);

}  // namespace

BENCHMARK_MAIN();
