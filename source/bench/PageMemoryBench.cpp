// The least a scan path can take per page once its pages pass through
// memory: A4 300 dpi colour pages (26 MB) handed between threads through
// rings of page buffers, each thread doing only the memory work of its
// stage and nothing else.
//   stages:2  a writer writes each page into the ring from one 256 KB block
//             that stays in the caches (as the simulated scanner's replies),
//             a reader reads it into one 256 KB strip (as the application's
//             strips): the page is written to memory once and read once.
//   stages:3  a copier between them copies each page into a second ring (as
//             a stage that keeps the whole page, the engine's page buffer).
// The simulated scanner alone writes no page to memory, so its rate is not
// bounded by these; a layer above it that keeps whole pages is.
#include "platform/base/PageBuffers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPageBytes = size_t{2480} * 3508 * 3;
constexpr size_t kBlockBytes = 256 * 1024;
constexpr int kRingPages = 4;
constexpr int kPagesPerRun = 32;

// Pages handed from one thread to the next: the producer fills slot
// head % kRingPages while fewer than kRingPages are unread.
struct Ring {
    std::vector<uint8_t*> pages;
    alignas(64) std::atomic<int> head{0};
    alignas(64) std::atomic<int> tail{0};

    Ring() {
        for (int i = 0; i < kRingPages; ++i) {
            auto* p = static_cast<uint8_t*>(plat::PageBufferAlloc(kPageBytes));
            std::memset(p, 1, kPageBytes);  // in memory before the runs
            pages.push_back(p);
        }
    }
    ~Ring() {
        for (uint8_t* p : pages) plat::PageBufferFree(p);
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    uint8_t* WaitFree(int n) {
        while (n - tail.load(std::memory_order_acquire) >= kRingPages) std::this_thread::yield();
        return pages[n % kRingPages];
    }
    void Filled() { head.fetch_add(1, std::memory_order_release); }
    uint8_t* WaitFilled(int n) {
        while (head.load(std::memory_order_acquire) <= n) std::this_thread::yield();
        return pages[n % kRingPages];
    }
    void Read() { tail.fetch_add(1, std::memory_order_release); }
    void Reset() { head = tail = 0; }
};

void BM_PagesThroughMemory(benchmark::State& state) {
    const int stages = static_cast<int>(state.range(0));
    std::vector<Ring> rings(static_cast<size_t>(stages - 1));
    std::vector<uint8_t> reply(kBlockBytes, 3), strip(kBlockBytes);
    for (auto _ : state) {
        for (Ring& r : rings) r.Reset();
        std::vector<std::thread> threads;
        threads.emplace_back([&] {
            Ring& out = rings.front();
            for (int n = 0; n < kPagesPerRun; ++n) {
                uint8_t* page = out.WaitFree(n);
                for (size_t at = 0; at < kPageBytes; at += kBlockBytes)
                    std::memcpy(page + at, reply.data(), std::min(kBlockBytes, kPageBytes - at));
                out.Filled();
            }
        });
        for (int s = 1; s + 1 < stages; ++s) {
            threads.emplace_back([&, s] {
                Ring& in = rings[static_cast<size_t>(s - 1)];
                Ring& out = rings[static_cast<size_t>(s)];
                for (int n = 0; n < kPagesPerRun; ++n) {
                    const uint8_t* from = in.WaitFilled(n);
                    std::memcpy(out.WaitFree(n), from, kPageBytes);
                    in.Read();
                    out.Filled();
                }
            });
        }
        threads.emplace_back([&] {
            Ring& in = rings.back();
            for (int n = 0; n < kPagesPerRun; ++n) {
                const uint8_t* page = in.WaitFilled(n);
                for (size_t at = 0; at < kPageBytes; at += kBlockBytes)
                    std::memcpy(strip.data(), page + at, std::min(kBlockBytes, kPageBytes - at));
                benchmark::DoNotOptimize(strip.data());
                in.Read();
            }
        });
        for (std::thread& t : threads) t.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPagesPerRun * static_cast<int64_t>(kPageBytes));
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPagesPerRun, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PagesThroughMemory)->ArgName("stages")->Arg(2)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
