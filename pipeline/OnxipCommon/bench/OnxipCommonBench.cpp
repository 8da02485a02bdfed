// Costs of the page-sized work of OnxipCommon: image buffers through the
// registry, tone curves, and bitmap dumps of page images.
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// An A4 page at 300 dpi.
constexpr uint32_t kWidth = 2480;
constexpr uint32_t kHeight = 3508;

void BM_AllocFreePageImage(benchmark::State& state) {
    OnxipCommonInit(nullptr);
    const auto bpp = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        OnxipImageInfo img{kOnxipImageInfoSize, 0, bpp, 4, static_cast<uint8_t>(bpp == 8 ? 3 : 0), 300, {}, 0,
                           kWidth, kHeight, 0, 0, nullptr};
        if (OnxipCommonAllocImage(&img) != 0) state.SkipWithError("allocation failed");
        benchmark::DoNotOptimize(img.data);
        OnxipCommonFreeMem(img.data);
    }
    OnxipCommonTerm(0);
}
BENCHMARK(BM_AllocFreePageImage)->Arg(1)->Arg(8)->Arg(24);

// Many small blocks alive at once: the cost of the ordered registry.
void BM_AllocFreeSmallBlocks(benchmark::State& state) {
    OnxipCommonInit(nullptr);
    const auto live = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(live, nullptr);
    for (auto& b : blocks) OnxipCommonAllocMem(&b, 64);
    size_t i = 0;
    for (auto _ : state) {
        OnxipCommonFreeMem(blocks[i]);
        OnxipCommonAllocMem(&blocks[i], 64);
        i = (i + 1) % live;
    }
    for (auto* b : blocks) OnxipCommonFreeMem(b);
    OnxipCommonTerm(0);
}
BENCHMARK(BM_AllocFreeSmallBlocks)->Arg(16)->Arg(4096);

void BM_CreateLUT(benchmark::State& state) {
    uint8_t table[256];
    for (auto _ : state) {
        OnxipCommonCreateLUT(table, 1, 240, 10, 60, 70, 5, 250, 1800);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_CreateLUT);

// A page dumped as a bitmap (built in memory, written to a temporary folder).
void BM_ImageDump(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "onxipcommon-bench";
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "Bench.log").string();
    OnxLogInit(log.c_str(), 10);
    OnxLogSetMask(0x10000);
    const auto bpp = static_cast<uint32_t>(state.range(0));
    const uint32_t stride = (kWidth * bpp + 31) / 32 * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) OnxLogImageRaw(0x10000, kHeight, kWidth, stride, bpp, 300, pixels.data(), "bench");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
    OnxLogTerm();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImageDump)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
