// What a benchmark's pages cost the whole process, beside its rate: page
// faults, system calls and CPU time of all its threads, the CPU time given in
// plain copies of one page made in the same run. Header only, for the
// benchmark programs.
//
// Usage: a PageCosts made before the code under test starts its threads
// (system calls are counted on the threads made after it), Start() right
// before the measured pages, Report(state, pages, pageBytes) right after.
//
// A program linked with the platform's page buffers (plat_base) also gets the
// blocks of page size mapped fresh per page and their megabytes
// (fresh_blocks_per_page, fresh_block_MB_per_page): 0 where a running batch
// reuses the pool's kept blocks.
//
// A program linked with MemoryCounts.cpp also gets, per page, the heap
// allocations (allocs_per_page, alloc_MB_per_page, and large_allocs_per_page
// for those of 1 MB or more) and the bytes moved by bulk memcpy/memmove in
// pages (memcpy_pages_per_page).
#pragma once

#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

// The process's counts of MemoryCounts.cpp; weak, so that a program without
// it links and reports none.
extern "C" bool KorvaneMemoryCounts(uint64_t* allocations, uint64_t* allocatedBytes, uint64_t* largeAllocations,
                                    uint64_t* copiedBytes, uint64_t* setBytes) __attribute__((weak));
// The page buffers' fresh blocks (platform/base/PageBuffers.h); weak as well.
extern "C" uint64_t KorvanePageBuffersMapped(uint64_t* bytes) __attribute__((weak));

namespace korvane::bench {

// Heap allocations and bulk copies of the process so far (all zero without
// MemoryCounts.cpp).
struct MemoryCountsNow {
    uint64_t allocations = 0, allocatedBytes = 0, largeAllocations = 0, copiedBytes = 0, setBytes = 0;
    bool counted = false;
    static MemoryCountsNow Take() {
        MemoryCountsNow m;
        if (KorvaneMemoryCounts)
            m.counted = KorvaneMemoryCounts(&m.allocations, &m.allocatedBytes, &m.largeAllocations, &m.copiedBytes,
                                            &m.setBytes);
        return m;
    }
};

class PageCosts {
public:
    PageCosts() {
        // System calls of every thread: the kernel's syscall-entry trace point,
        // inherited by each thread made from now on. Needs the right to
        // trace (root, or perf_event_paranoid -1); without it none is counted.
        std::ifstream idFile("/sys/kernel/tracing/events/raw_syscalls/sys_enter/id");
        uint64_t id = 0;
        if (!(idFile >> id)) {
            std::ifstream old("/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id");
            if (!(old >> id)) return;
        }
        perf_event_attr attr{};
        attr.type = PERF_TYPE_TRACEPOINT;
        attr.size = sizeof attr;
        attr.config = id;
        attr.inherit = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~PageCosts() {
        if (fd_ >= 0) close(fd_);
    }
    PageCosts(const PageCosts&) = delete;
    PageCosts& operator=(const PageCosts&) = delete;

    void Start() {
        faults_ = Faults();
        syscalls_ = Syscalls();
        cpu_ = CpuSeconds();
        memory_ = MemoryCountsNow::Take();
        if (KorvanePageBuffersMapped) mappedBlocks_ = KorvanePageBuffersMapped(&mappedBytes_);
    }

    // Counters per page: faults_per_page (a fault may bring in a 2 MB huge
    // page), syscalls_per_page (when they can be counted), cpu_ms_per_page,
    // the CPU time of all threads, and copies_per_page, that CPU time over
    // that of a plain copy of pageBytes.
    void Report(benchmark::State& state, uint64_t pages, uint64_t pageBytes) {
        const double cpu = CpuSeconds() - cpu_;
        const double faults = static_cast<double>(Faults() - faults_);
        const int64_t syscalls = Syscalls();
        const MemoryCountsNow memory = MemoryCountsNow::Take();
        if (pages == 0) return;
        const double n = static_cast<double>(pages);
        state.counters["faults_per_page"] = faults / n;
        if (memory.counted && memory_.counted) {
            state.counters["allocs_per_page"] = static_cast<double>(memory.allocations - memory_.allocations) / n;
            state.counters["alloc_MB_per_page"] =
                static_cast<double>(memory.allocatedBytes - memory_.allocatedBytes) / n / (1024.0 * 1024.0);
            state.counters["large_allocs_per_page"] =
                static_cast<double>(memory.largeAllocations - memory_.largeAllocations) / n;
            if (pageBytes)
                state.counters["memcpy_pages_per_page"] =
                    static_cast<double>(memory.copiedBytes - memory_.copiedBytes) / n / static_cast<double>(pageBytes);
            if (pageBytes)
                state.counters["memset_pages_per_page"] =
                    static_cast<double>(memory.setBytes - memory_.setBytes) / n / static_cast<double>(pageBytes);
        }
        if (KorvanePageBuffersMapped) {
            uint64_t bytes = 0;
            const uint64_t blocks = KorvanePageBuffersMapped(&bytes);
            state.counters["fresh_blocks_per_page"] = static_cast<double>(blocks - mappedBlocks_) / n;
            state.counters["fresh_block_MB_per_page"] =
                static_cast<double>(bytes - mappedBytes_) / n / (1024.0 * 1024.0);
        }
        if (syscalls >= 0 && syscalls_ >= 0) state.counters["syscalls_per_page"] = static_cast<double>(syscalls - syscalls_) / n;
        state.counters["cpu_ms_per_page"] = cpu / n * 1e3;
        if (pageBytes) state.counters["copies_per_page"] = cpu / n / PlainCopySeconds(pageBytes);
    }

    // CPU time of one plain copy of `bytes` between two buffers already in
    // memory, the least of a few.
    static double PlainCopySeconds(uint64_t bytes) {
        std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const double t0 = ThreadCpuSeconds();
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            best = std::min(best, ThreadCpuSeconds() - t0);
        }
        return std::max(best, 1e-9);
    }

private:
    static uint64_t Faults() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<uint64_t>(u.ru_minflt) + static_cast<uint64_t>(u.ru_majflt);
    }
    int64_t Syscalls() const {
        uint64_t value = 0;
        if (fd_ < 0 || read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return -1;
        return static_cast<int64_t>(value);
    }
    static double Seconds(clockid_t clock) {
        timespec ts{};
        clock_gettime(clock, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    static double CpuSeconds() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }
    static double ThreadCpuSeconds() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }

    int fd_ = -1;
    uint64_t faults_ = 0;
    int64_t syscalls_ = -1;
    double cpu_ = 0;
    MemoryCountsNow memory_;
    uint64_t mappedBlocks_ = 0, mappedBytes_ = 0;
};

}  // namespace korvane::bench
