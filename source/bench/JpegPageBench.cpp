// The JPEG page encoder on A4 300 dpi pages (2480 x 3508), colour (24 bits,
// each sampling kind) and grey, at the transfer's default level 4, into one
// output buffer reused for every page. Throughput is in bytes of the source
// page; "vs_copy" is the encoder's time over that of a plain copy of the
// same bytes, measured just before each run (so 50 means fifty copies' time).
#include "source/engine/JpegPageEncoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2480;
constexpr uint32_t kHeight = 3508;

// A document-like page: white paper, lines of dark "text" strokes, and a
// smooth photo block in the middle third.
std::vector<uint8_t> A4Page(uint32_t channels) {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * channels, 0xF4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = px.data() + static_cast<size_t>(y) * kWidth * channels;
        const bool photo = y > kHeight / 3 && y < kHeight * 2 / 3;
        const bool textLine = (y / 12) % 5 < 3 && (y % 12) < 9;
        for (uint32_t x = 150; x < kWidth - 150; ++x) {
            for (uint32_t c = 0; c < channels; ++c) {
                uint8_t v = row[x * channels + c];
                if (photo)
                    v = static_cast<uint8_t>((x * (c + 1) / 11 + y / 7) & 0xFF);
                else if (textLine && ((x * 7 + y * 3) / 5) % 9 < 3)
                    v = 0x20;
                row[x * channels + c] = v;
            }
        }
    }
    return px;
}

double CopySeconds(const std::vector<uint8_t>& page, std::vector<uint8_t>& target) {
    constexpr int kReps = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReps; ++i) {
        std::memcpy(target.data(), page.data(), page.size());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kReps;
}

void BM_EncodeJpegA4(benchmark::State& state) {
    const auto bits = static_cast<uint32_t>(state.range(0));
    const auto kind = static_cast<uint8_t>(state.range(1));
    const std::vector<uint8_t> page = A4Page(bits / 8);
    std::vector<uint8_t> output(page.size());
    const uint8_t *lum = nullptr, *chrom = nullptr;
    uint32_t lumLen = 0, chromLen = 0;
    GetJpegQuantTables(4, &lum, &lumLen, &chrom, &chromLen, kind, 0);
    const double copy = CopySeconds(page, output);

    uint32_t size = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        size = static_cast<uint32_t>(output.size());
        const int rc = EncodeJpeg(kWidth, kHeight, bits, 50, 300, 300, page.data(), output.data(), &size, nullptr,
                                  kind, lum, chrom, nullptr);
        if (rc != 0) {
            state.SkipWithError("EncodeJpeg failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    const double perPage =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    state.counters["jpeg_bytes"] = size;
    state.counters["vs_copy"] = copy > 0 ? perPage / copy : 0;
}

void BM_CopyA4(benchmark::State& state) {
    const auto bits = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> page = A4Page(bits / 8);
    std::vector<uint8_t> target(page.size());
    for (auto _ : state) {
        std::memcpy(target.data(), page.data(), page.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

}  // namespace

BENCHMARK(BM_EncodeJpegA4)
    ->ArgNames({"bits", "kind"})
    ->Args({24, kJpegSampling444})
    ->Args({24, kJpegSampling422})
    ->Args({24, kJpegSampling411})
    ->Args({8, kJpegSampling444})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyA4)->ArgName("bits")->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
