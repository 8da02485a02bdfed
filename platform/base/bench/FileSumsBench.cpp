// The checksum of the data files that every engine start checks: bytes a
// second of the CRC-32 in memory and of a whole file (read from the page
// cache), at the size of the largest dictionary file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/base/FileSums.h"

namespace {

constexpr size_t kBytes = 24u << 20;

const std::vector<unsigned char>& Data() {
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(kBytes);
        std::mt19937 rng(3);
        for (unsigned char& b : d) b = static_cast<unsigned char>(rng());
        return d;
    }();
    return data;
}

void BM_Crc32Memory(benchmark::State& state) {
    const auto& d = Data();
    for (auto _ : state) benchmark::DoNotOptimize(plat::Crc32(d.data(), d.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Crc32Memory)->Unit(benchmark::kMillisecond);

void BM_Crc32File(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/filesums-bench.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Data().data()), static_cast<std::streamsize>(kBytes));
    for (auto _ : state) {
        uint32_t crc = 0;
        uint64_t size = 0;
        benchmark::DoNotOptimize(plat::FileCrc32(path, &crc, &size));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
    std::remove(path.c_str());
}
BENCHMARK(BM_Crc32File)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
