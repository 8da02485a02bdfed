// Generating and reading an A4 300-dpi colour page through the device's
// command interface, in 512 KB READs, against a plain memcpy of the same
// bytes in the same pieces: the counter "vs_memcpy" is the time of a page
// read divided by the time of that copy.
//
// DocumentSheet/K/B: drawing and reading a side of an A4 300-dpi document
// sheet (K 0 "text turn 180", 1 "text turn 90", 2 "size 7.5 10.5 skew 2
// text", 3 "barcode KV63 patches holes lines text"; B the bits per pixel:
// 1, 8 or 24), a new sheet number each page as in a batch, so every face is
// drawn.
#include "simscanner/DocumentPage.h"
#include "simscanner/SimScanner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kChunk = 512 * 1024;

int Run(std::vector<uint8_t> cdb, int direction, void* data, uint32_t length, uint32_t* moved) {
    uint8_t status = 0, sense[18];
    SimScannerExecute(0, cdb.data(), static_cast<uint32_t>(cdb.size()), direction, data, length, moved, sense, 18, &status);
    return status;
}

// Reads one sheet's front side to its end; the bytes read.
uint64_t ReadPage(std::vector<uint8_t>& buffer) {
    uint32_t moved = 0;
    uint64_t bytes = 0;
    uint8_t id = 0;
    Run({0x1B, 0, 0, 0, 1, 0}, 2, &id, 1, &moved);
    for (;;) {
        int status = Run({0x28, 0, 0, 0, 0, 0, uint8_t(kChunk >> 16), uint8_t(kChunk >> 8), uint8_t(kChunk), 0}, 1,
                         buffer.data(), kChunk, &moved);
        bytes += moved;
        if (status != 0) return bytes;
    }
}

// The plain copy of a page: its bytes from one buffer into the read buffer,
// in the same pieces.
void CopyPage(const std::vector<uint8_t>& page, std::vector<uint8_t>& buffer) {
    for (size_t at = 0; at < page.size(); at += kChunk) {
        size_t n = std::min<size_t>(kChunk, page.size() - at);
        std::memcpy(buffer.data(), page.data() + at, n);
        benchmark::ClobberMemory();
    }
}

void A4ColourPage(benchmark::State& state) {
    std::string root = (std::filesystem::temp_directory_path() / ("simscanner-bench-" + std::to_string(std::random_device{}()))).string();
    setenv("KORVANE_ROOT", root.c_str(), 1);
    SimScannerControl(0, "reset");
    SimScannerControl(0, "pages generated 1000000");
    std::vector<uint8_t> window(8 + 64, 0);
    window[7] = 64;
    uint8_t* w = window.data() + 8;
    w[2] = 300 >> 8, w[3] = 300 & 0xFF, w[4] = 300 >> 8, w[5] = 300 & 0xFF;
    const uint32_t width = 9920, length = 14032;  // A4 in 1/1200 inch
    w[14] = uint8_t(width >> 24), w[15] = uint8_t(width >> 16), w[16] = uint8_t(width >> 8), w[17] = uint8_t(width);
    w[18] = uint8_t(length >> 24), w[19] = uint8_t(length >> 16), w[20] = uint8_t(length >> 8), w[21] = uint8_t(length);
    w[25] = 5;
    w[26] = 24;
    uint32_t moved = 0;
    Run({0x24, 0, 0, 0, 0, 0, 0, 0, uint8_t(window.size()), 0}, 2, window.data(), uint32_t(window.size()), &moved);
    std::vector<uint8_t> buffer(kChunk);
    const uint64_t pageBytes = ReadPage(buffer);  // also warms the device up

    // The device and the copy take turns, so both meet the same machine load;
    // the fastest of each is compared.
    std::vector<uint8_t> page(pageBytes, 0x5A);
    double bestRead = 1e30, bestCopy = 1e30;
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        bytes += ReadPage(buffer);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(buffer.data());
        state.PauseTiming();
        auto c0 = Clock::now();
        CopyPage(page, buffer);
        auto c1 = Clock::now();
        state.ResumeTiming();
        bestRead = std::min(bestRead, std::chrono::duration<double>(t1 - t0).count());
        bestCopy = std::min(bestCopy, std::chrono::duration<double>(c1 - c0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["page_MB"] = static_cast<double>(pageBytes) / 1e6;
    state.counters["read_ms"] = bestRead * 1e3;
    state.counters["memcpy_ms"] = bestCopy * 1e3;
    state.counters["vs_memcpy"] = bestRead / bestCopy;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(A4ColourPage)->Unit(benchmark::kMillisecond);

void DocumentSheet(benchmark::State& state) {
    const char* kinds[] = {"text turn 180", "text turn 90", "size 7.5 10.5 skew 2 text",
                           "barcode KV63 patches holes lines text"};
    simscanner::SheetLayout layout{};
    if (!simscanner::ParseSheetLayout(kinds[state.range(0)], layout)) {
        state.SkipWithError("layout refused");
        return;
    }
    simscanner::Window w;
    w.xResolution = w.yResolution = 300;
    w.width = 9920;
    w.length = 14032;
    w.bitsPerPixel = static_cast<uint8_t>(state.range(1));
    w.composition = w.bitsPerPixel == 24 ? 5 : w.bitsPerPixel == 8 ? 2 : 0;
    std::vector<uint8_t> page(w.ImageBytes());
    uint32_t sheet = 1;
    for (auto _ : state) {
        auto side = simscanner::MakeDocumentPage(w, layout, sheet, (sheet & 1) == 0, false);
        ++sheet;
        for (uint64_t at = 0; at < page.size(); at += kChunk) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, page.size() - at));
            side->Read(at, page.data(), n);
        }
        benchmark::DoNotOptimize(page.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DocumentSheet)->ArgsProduct({{0, 1, 2, 3}, {1, 8, 24}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
