// Pages per second through a pipeline of three units, for A4 colour pages
// at 200 and 300 dpi with 1, 2 and 4 workers: three pass-through units (the
// pipeline's own cost), and a pipeline whose middle unit inverts every
// pixel (work that more workers share). The host copies the page image into
// a new page buffer for every page, as a data source does; a plain copy of
// the same page is the baseline. Every pipeline benchmark makes as many
// plain copies after each of its runs (outside the timing, so that the copies
// see the same machine load as the runs, on a machine whose memory speed
// varies from second to second) and reports "vs_copy", its pages per second
// over the copies': 1.0 means the pipeline costs nothing beyond the host's
// copy, and "sleeps_per_page", the times a thread of the process went to
// sleep; beside them what a page costs the process in the runs alone (the
// plain copies left out): page faults (faults_per_page), heap allocations
// (allocs_per_page, alloc_MB_per_page, large_allocs_per_page of 1 MB or more)
// and the bulk memcpy/memmove and memset bytes in pages (memcpy_pages_per_page,
// memset_pages_per_page).
#include "pipeline/include/OnxipCore.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/module/Module.h"
#include "platform/testsupport/PageCosts.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPagesPerRun = 24;

struct A4 {
    uint32_t width, height;
};
A4 PageSize(int dpi) { return dpi == 300 ? A4{2480, 3508} : A4{1654, 2339}; }

// The core copy in a folder of its own beside the pass-through plug-in,
// bound by name as a host binds it.
struct Core {
#define BIND(name) decltype(&Onxip##name) name = nullptr;
    BIND(InitCore) BIND(ShutdownCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting)
    BIND(SetPipelineParam) BIND(SetCallback) BIND(StartPipeline) BIND(CreatePage) BIND(DeletePage)
    BIND(SetPageData) BIND(AddPageToPipeline) BIND(GetPageFromPipeline) BIND(AllocMem)
#undef BIND
    bool ok = false;

    Core() {
        const fs::path dir = fs::temp_directory_path() / ("onxip-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        setenv("KORVANE_ROOT", (dir / "root").c_str(), 1);
        const auto over = fs::copy_options::overwrite_existing;
        fs::copy_file(ONXIP_BENCH_CORE_PATH, dir / "OnxipCore.so", over);
        // The libraries the core needs that the benchmark itself does not load.
        fs::copy_file(ONXIP_BENCH_COMMON_PATH, dir / fs::path(ONXIP_BENCH_COMMON_PATH).filename(), over);
        fs::copy_file(ONXIP_BENCH_KERNEL_PATH, dir / fs::path(ONXIP_BENCH_KERNEL_PATH).filename(), over);
        fs::copy_file(ONXIP_BENCH_PLUGIN_PATH, dir / "BenchPassThrough.onxu", over);
        fs::copy_file(ONXIP_BENCH_INVERT_PLUGIN_PATH, dir / "BenchInvert.onxu", over);
        for (const char* name : {"BenchPassThrough", "BenchInvert"}) {
            std::FILE* f = std::fopen((dir / (std::string(name) + ".onxs")).c_str(), "w");
            if (!f) return;
            std::fprintf(f, "IPU|%s\n", name);
            std::fclose(f);
        }
        plat::HMODULE h = plat::LoadLibraryA((dir / "OnxipCore.so").c_str());
        if (!h) return;
#define BIND(name) name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(h, "Onxip" #name));
        BIND(InitCore) BIND(ShutdownCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting)
        BIND(SetPipelineParam) BIND(SetCallback) BIND(StartPipeline) BIND(CreatePage) BIND(DeletePage)
        BIND(SetPageData) BIND(AddPageToPipeline) BIND(GetPageFromPipeline) BIND(AllocMem)
#undef BIND
        ok = InitCore && InitCore() == ONXIP_OK;
    }
};

Core& TheCore() {
    static Core core;
    return core;
}

// The host of one benchmark: the source page and the pages still to feed.
struct Host {
    uint32_t pl = 0;
    std::vector<uint8_t> source;
    A4 size{};
    int toFeed = 0;
    int feed = 1;  // pages added per request of the pipeline
    int received = 0;
};
Host g_host;

void* NewPageBuffer() {
    void* data = nullptr;
    TheCore().AllocMem(&data, static_cast<uint32_t>(g_host.source.size()));
    if (data) std::memcpy(data, g_host.source.data(), g_host.source.size());
    return data;
}

int32_t HostCallback(uint32_t reason, uint32_t pl, uint32_t, uint32_t, uint32_t) {
    Core& c = TheCore();
    if (reason == 1) {
        if (g_host.toFeed <= 0) return 17;
        for (int i = 0; i < g_host.feed && g_host.toFeed > 0; ++i, --g_host.toFeed) {
            uint32_t page = 0;
            if (c.CreatePage(&page) != ONXIP_OK) return 0x20;
            OnxipImageInfo image{};
            image.size = kOnxipImageInfoSize;
            image.bitsPerPixel = 24;
            image.alignment = 1;
            image.dpi = 300;
            image.width = g_host.size.width;
            image.height = g_host.size.height;
            image.dataSize = static_cast<uint32_t>(g_host.source.size());
            image.data = NewPageBuffer();
            c.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &image);
            c.AddPageToPipeline(pl, page);
        }
        return 0;
    }
    if (reason == 5) {
        uint32_t page = 0;
        while (c.GetPageFromPipeline(pl, &page) == ONXIP_OK) {
            c.DeletePage(page);
            ++g_host.received;
        }
    }
    return 0;
}

void Prepare(int dpi) {
    g_host.size = PageSize(dpi);
    g_host.source.assign(static_cast<size_t>(g_host.size.width) * g_host.size.height * 3, 0);
    for (size_t i = 0; i < g_host.source.size(); ++i) g_host.source[i] = static_cast<uint8_t>(i * 7);
}

// One plain copy of the page into a new pipeline buffer, put on a page and
// let go again: what the host does for every page, without the pipeline.
void CopyOnePage(Core& c) {
    void* data = NewPageBuffer();
    benchmark::DoNotOptimize(data);
    uint32_t page = 0;
    c.CreatePage(&page);
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = 24;
    image.alignment = 1;
    image.dpi = 300;
    image.width = g_host.size.width;
    image.height = g_host.size.height;
    image.dataSize = static_cast<uint32_t>(g_host.source.size());
    image.data = data;
    c.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &image);
    c.DeletePage(page);
}

// Seconds of `pages` plain copies, made now.
double PlainCopySeconds(Core& c, int pages) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pages; ++i) CopyOnePage(c);
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
    return s.count();
}

// args: dpi, workers, pages the host adds per request (1 as a scanner
// delivers them; 4 keeps more page buffers in flight); the settings file
// names the plug-in.
void RunPipeline(benchmark::State& state, const char* settings) {
    Core& c = TheCore();
    if (!c.ok) {
        state.SkipWithError("core not loaded");
        return;
    }
    Prepare(static_cast<int>(state.range(0)));
    for (int i = 0; i < 4; ++i) CopyOnePage(c);
    uint32_t pl = 0;
    c.CreatePipeline(&pl);
    c.LoadPipelineSetting(pl, settings);
    OnxipPipelineParam param{};
    param.size = sizeof(param);
    param.side = 0xFF;
    param.threadNum = static_cast<uint8_t>(state.range(1));
    g_host.feed = static_cast<int>(state.range(2));
    param.threadPriority = -1;
    param.streams[0] = {ONXIP_KIND_MASK_COLOR, ONXIP_KIND_MASK_COLOR, 3, 1, {0, 0}, 0};
    c.SetPipelineParam(pl, &param);
    c.SetCallback(pl, &HostCallback);
    g_host.pl = pl;
    int64_t pages = 0;
    double runSeconds = 0, copySeconds = 0;
    long sleeps = 0, faults = 0;
    korvane::bench::MemoryCountsNow used;
    for (auto _ : state) {
        g_host.toFeed = kPagesPerRun;
        g_host.received = 0;
        rusage u0{}, u1{};
        getrusage(RUSAGE_SELF, &u0);
        const auto m0 = korvane::bench::MemoryCountsNow::Take();
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t rc = c.StartPipeline(pl);
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
        const auto m1 = korvane::bench::MemoryCountsNow::Take();
        getrusage(RUSAGE_SELF, &u1);
        used.counted = m1.counted;
        used.allocations += m1.allocations - m0.allocations;
        used.allocatedBytes += m1.allocatedBytes - m0.allocatedBytes;
        used.largeAllocations += m1.largeAllocations - m0.largeAllocations;
        used.copiedBytes += m1.copiedBytes - m0.copiedBytes;
        used.setBytes += m1.setBytes - m0.setBytes;
        faults += (u1.ru_minflt - u0.ru_minflt) + (u1.ru_majflt - u0.ru_majflt);
        if (rc != 0x1011 || g_host.received != kPagesPerRun) {
            state.SkipWithError("run failed");
            break;
        }
        pages += g_host.received;
        runSeconds += s.count();
        sleeps += u1.ru_nvcsw - u0.ru_nvcsw;
        state.PauseTiming();
        copySeconds += PlainCopySeconds(c, g_host.received);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(pages);
    if (pages > 0 && runSeconds > 0) {
        state.counters["pages/s"] = static_cast<double>(pages) / runSeconds;
        state.counters["vs_copy"] = copySeconds / runSeconds;
        // Times a thread of the process went to sleep, per page: the workers'
        // wake-ups that found nothing to do show here.
        const double n = static_cast<double>(pages);
        state.counters["sleeps_per_page"] = static_cast<double>(sleeps) / n;
        state.counters["faults_per_page"] = static_cast<double>(faults) / n;
        if (used.counted) {
            state.counters["allocs_per_page"] = static_cast<double>(used.allocations) / n;
            state.counters["alloc_MB_per_page"] = static_cast<double>(used.allocatedBytes) / n / (1024.0 * 1024.0);
            state.counters["large_allocs_per_page"] = static_cast<double>(used.largeAllocations) / n;
            state.counters["memcpy_pages_per_page"] =
                static_cast<double>(used.copiedBytes) / n / static_cast<double>(g_host.source.size());
            state.counters["memset_pages_per_page"] =
                static_cast<double>(used.setBytes) / n / static_cast<double>(g_host.source.size());
        }
    }
    c.DeletePipeline(pl);
}

void BM_PipelinePassThrough(benchmark::State& state) { RunPipeline(state, "BenchPassThrough"); }
BENCHMARK(BM_PipelinePassThrough)
    ->ArgsProduct({{200, 300}, {1, 2, 4}, {1, 4}})
    ->ArgNames({"dpi", "workers", "feed"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PipelineInvert(benchmark::State& state) { RunPipeline(state, "BenchInvert"); }
BENCHMARK(BM_PipelineInvert)
    ->ArgsProduct({{200, 300}, {1, 2, 4}, {1, 4}})
    ->ArgNames({"dpi", "workers", "feed"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Baseline: one plain copy of the page into a new pipeline buffer.
void BM_PlainPageCopy(benchmark::State& state) {
    Core& c = TheCore();
    if (!c.ok) {
        state.SkipWithError("core not loaded");
        return;
    }
    Prepare(static_cast<int>(state.range(0)));
    int64_t pages = 0;
    for (auto _ : state) {
        CopyOnePage(c);
        ++pages;
    }
    state.SetItemsProcessed(pages);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPageCopy)->Arg(200)->Arg(300)->ArgName("dpi")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
