// Rendering the largest objects of a collection into the result text: a
// 31104-byte calibration block as a hexadecimal table, a 64 KB memory dump,
// and an EEPROM image with its field text.
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/DeviceDumps.h"
#include "tools/fwlogtool/render/EepromDumps.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> RenderBenchBytes(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 37 + (i >> 7));
    return v;
}

void BM_CalibrationBlock(benchmark::State& state) {
    fwlogtool::Settings().developer = true;
    const auto block = RenderBenchBytes(31104);
    std::string text;
    for (auto _ : state) {
        fwlogtool::FormatCalibrationData("Calbo", block.data(), block.size(), text, "ShadingWhite", "600");
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_CalibrationBlock);

void BM_MemoryDump(benchmark::State& state) {
    const auto dump = RenderBenchBytes(65536);
    std::string text;
    for (auto _ : state) {
        fwlogtool::FormatMemoryDump("Tamor", dump.data(), text, 1, 0x20000000, static_cast<std::uint32_t>(dump.size()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dump.size()));
}
BENCHMARK(BM_MemoryDump);

void BM_EepromWithFields(benchmark::State& state) {
    fwlogtool::Settings().developer = true;
    const auto image = RenderBenchBytes(512);
    std::string text;
    for (auto _ : state) {
        fwlogtool::FormatEepromData("trivo", image.data(), image.size(), text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_EepromWithFields);

}  // namespace
