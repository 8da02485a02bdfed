// Colour assembly of an A4 page at 300 dpi (2480 x 3508 pixels): lines of
// three single-colour runs made pixel lines; the three
// planes interleaved into pixels in the transfer order and a tone table
// applied, measured against a plain copy of the same number of bytes. The
// counter vs_copy is the time of the work divided by that of the copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "modelsupport/tamorcap/image/ColorKernels.h"
#include "modelsupport/tamorcap/image/RawColorImage.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/swparam/ToneTable.h"

namespace {

constexpr uint32_t kWidth = 2480;
constexpr uint32_t kHeight = 3508;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> ToneTable() {
    std::vector<uint8_t> table(256);
    for (int level = 0; level < 256; ++level) {
        table[level] = static_cast<uint8_t>(tamorcap::ToneValue(true, level, 255, 0, 60, 55, 0, 255, 180));
    }
    return table;
}

// Seconds of one plain copy of `bytes` bytes (best of a few).
double CopySeconds(std::vector<uint8_t>& dst, const std::vector<uint8_t>& src) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// The kernels alone: planes to pixels, then the tone table.
void BM_PlanesToPixelsWithTone(benchmark::State& state) {
    std::vector<uint8_t> a(kPixels, 10), b(kPixels, 20), c(kPixels, 30);
    for (size_t i = 0; i < kPixels; ++i) {
        a[i] = static_cast<uint8_t>(i);
        b[i] = static_cast<uint8_t>(i * 3);
        c[i] = static_cast<uint8_t>(i * 7);
    }
    std::vector<uint8_t> out(3 * kPixels);
    const std::vector<uint8_t> table = ToneTable();
    double work = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tamorcap::kernels::InterleavePlanes(c.data(), b.data(), a.data(), kPixels, out.data());
        tamorcap::kernels::ApplyToneTable(out.data(), out.size(), table.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        work += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    std::vector<uint8_t> copy(out.size());
    const double copySeconds = CopySeconds(copy, out);
    state.counters["vs_copy"] = work / static_cast<double>(state.iterations()) / copySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_PlanesToPixelsWithTone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lines that arrive as three single-colour runs made pixel lines in place,
// as the colour reader of the builds that read such lines does with each
// block.
void BM_LineRunsToPixels(benchmark::State& state) {
    std::vector<uint8_t> page(3 * kPixels);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> line(3 * size_t(kWidth));
    double work = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tamorcap::kernels::InterleaveLineRuns(page.data(), kWidth, kHeight, line.data());
        benchmark::ClobberMemory();
        work += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    std::vector<uint8_t> copy(page.size());
    const double copySeconds = CopySeconds(copy, page);
    state.counters["vs_copy"] = work / static_cast<double>(state.iterations()) / copySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_LineRunsToPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The consumer's path: the page read out of a filled colour image in strips
// (through the planes' buffers and the staging chunks), tone table applied.
void BM_ColourImageReadWithTone(benchmark::State& state) {
    CRawColorImage image;
    image.SetPlaneSize(static_cast<uint32_t>(kPixels));
    image.SetPlaneLineBytes(kWidth);
    image.SetPlaneLineCount(kHeight);
    image.SetBitsPerPixel(24);
    image.SetLineBytes(kWidth);
    if (image.Allocate(0) == nullptr) {
        state.SkipWithError("no memory for the planes");
        return;
    }
    std::vector<uint8_t> device(3 * size_t(kWidth) * 64);
    for (size_t i = 0; i < device.size(); ++i) device[i] = static_cast<uint8_t>(i * 13);
    image.Reset();
    for (uint32_t y = 0; y < kHeight; y += 64) {
        const uint32_t lines = std::min<uint32_t>(64, kHeight - y);
        image.StoreChunk(device.data(), 3 * kWidth * lines, 0);
    }
    image.MarkAllEnded(false);
    image.SetOutputOrder(1);
    const std::vector<uint8_t> table = ToneTable();
    const uint32_t strip = 3 * kWidth * 32;  // 32 lines per SC_ReadImage call
    std::vector<uint8_t> out(3 * kPixels);
    double work = 0;
    for (auto _ : state) {
        image.ApplyColorOffsets();  // back to the start of each plane
        const auto t0 = Clock::now();
        size_t pos = 0;
        uint32_t end = 0;
        while (end == 0 && pos < out.size()) {
            const int32_t n = image.ReadImage(out.data() + pos, strip, &end);
            if (n <= 0) break;
            tamorcap::kernels::ApplyToneTable(out.data() + pos, static_cast<size_t>(n), table.data());
            pos += static_cast<size_t>(n);
        }
        benchmark::ClobberMemory();
        work += std::chrono::duration<double>(Clock::now() - t0).count();
        if (pos != out.size()) {
            state.SkipWithError("page not read whole");
            return;
        }
    }
    std::vector<uint8_t> copy(out.size());
    const double copySeconds = CopySeconds(copy, out);
    state.counters["vs_copy"] = work / static_cast<double>(state.iterations()) / copySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_ColourImageReadWithTone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Finished colour pixels of a page rewritten in place from the device's
// colour order to the transfer order (argument: the device order; the
// transfer order is 5), as the buffered reader does with every read.
void BM_ReorderColourPixels(benchmark::State& state) {
    const int deviceOrder = static_cast<int>(state.range(0));
    std::vector<uint8_t> page(3 * kPixels);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 13);
    double work = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tamorcap::ReorderColorComponents(page.data(), static_cast<DWORD>(page.size()), deviceOrder, 5);
        benchmark::ClobberMemory();
        work += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    std::vector<uint8_t> copy(page.size());
    const double copySeconds = CopySeconds(copy, page);
    state.counters["vs_copy"] = work / static_cast<double>(state.iterations()) / copySeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ReorderColourPixels)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over one block of the device's reads (256 KiB of whole pixel
// pairs), as the buffered reader meets it: just delivered, in the cache.
void BM_ReorderColourReadBlock(benchmark::State& state) {
    std::vector<uint8_t> block(256 * 1024 / 6 * 6);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 13);
    for (auto _ : state) {
        tamorcap::ReorderColorComponents(block.data(), static_cast<DWORD>(block.size()), 3, 5);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_ReorderColourReadBlock)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
