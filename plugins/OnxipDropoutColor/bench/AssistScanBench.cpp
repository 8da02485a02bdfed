// The Assist-Scan unit in the real pipeline core on an A4 colour page at
// 300 dpi: one scanner page with the default variant list (the page and
// eight variants, each made with its own copy of the image), and with
// assisted scanning off (the page's values only). Times are per scanner
// page, from the host's queueing to the last page taken back.
#include "pipeline/include/OnxipCore.h"
#include "pipeline/include/OnxipParamIds.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 2480, kHeight = 3508;

// A copy of the core beside the plug-in in a folder of its own, bound by
// name as a host binds it.
struct Core {
#define BIND(name) decltype(&Onxip##name) name = nullptr;
    BIND(InitCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting) BIND(SetPipelineParam)
    BIND(SetParamExtInfo) BIND(SetParamNum) BIND(SetCallback) BIND(StartPipeline) BIND(CreatePage) BIND(DeletePage)
    BIND(SetPageData) BIND(AddPageToPipeline) BIND(GetPageFromPipeline) BIND(AllocMem)
#undef BIND
    bool ok = false;

    Core() {
        const fs::path dir = fs::temp_directory_path() / ("assist-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        setenv("KORVANE_ROOT", (dir / "root").c_str(), 1);
        const auto over = fs::copy_options::overwrite_existing;
        fs::copy_file(ASSIST_BENCH_CORE_PATH, dir / "OnxipCore.so", over);
        // The libraries the core needs that the benchmark itself does not load.
        fs::copy_file(ASSIST_BENCH_COMMON_PATH, dir / fs::path(ASSIST_BENCH_COMMON_PATH).filename(), over);
        fs::copy_file(ASSIST_BENCH_KERNEL_PATH, dir / fs::path(ASSIST_BENCH_KERNEL_PATH).filename(), over);
        fs::copy_file(ASSIST_BENCH_PLUGIN_PATH, dir / "OnxipDropoutColor.onxu", over);
        std::FILE* f = std::fopen((dir / "AssistBench.onxs").c_str(), "w");
        if (!f) return;
        std::fputs("IPU|OnxipDropoutColor\n", f);
        std::fclose(f);
        plat::HMODULE h = plat::LoadLibraryA((dir / "OnxipCore.so").c_str());
        if (!h) return;
#define BIND(name) name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(h, "Onxip" #name));
        BIND(InitCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting) BIND(SetPipelineParam)
        BIND(SetParamExtInfo) BIND(SetParamNum) BIND(SetCallback) BIND(StartPipeline) BIND(CreatePage)
        BIND(DeletePage) BIND(SetPageData) BIND(AddPageToPipeline) BIND(GetPageFromPipeline) BIND(AllocMem)
#undef BIND
        ok = InitCore && InitCore() == ONXIP_OK;
    }
};

Core& TheCore() {
    static Core core;
    return core;
}

// The host: the scanner page's pixels, the page still to feed and the
// pages taken back.
struct Host {
    std::vector<uint8_t> source;
    int toFeed = 0;
    int received = 0;
};
Host g_host;

int32_t HostCallback(uint32_t reason, uint32_t pl, uint32_t, uint32_t, uint32_t) {
    Core& c = TheCore();
    if (reason == 1) {
        if (g_host.toFeed <= 0) return 17;
        --g_host.toFeed;
        uint32_t page = 0;
        if (c.CreatePage(&page) != ONXIP_OK) return 0x20;
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        image.bitsPerPixel = 24;
        image.alignment = 1;
        image.dpi = 300;
        image.width = kWidth;
        image.height = kHeight;
        image.dataSize = static_cast<uint32_t>(g_host.source.size());
        c.AllocMem(&image.data, image.dataSize);
        if (!image.data) return 0x20;
        std::memcpy(image.data, g_host.source.data(), g_host.source.size());
        c.SetPageData(page, nullptr, ONXIP_KIND_COLOR, &image);
        c.AddPageToPipeline(pl, page);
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

// arg: assisted scanning on (1, nine pages back) or off (0, one page).
void BM_AssistScan(benchmark::State& state) {
    Core& c = TheCore();
    if (!c.ok) {
        state.SkipWithError("core not loaded");
        return;
    }
    const bool on = state.range(0) != 0;
    const int pagesBack = on ? 9 : 1;
    g_host.source.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    for (size_t i = 0; i < g_host.source.size(); ++i) g_host.source[i] = static_cast<uint8_t>(i * 7);
    uint32_t pl = 0;
    c.CreatePipeline(&pl);
    c.LoadPipelineSetting(pl, "AssistBench");
    OnxipPipelineParam param{};
    param.size = sizeof(param);
    param.side = 0;
    param.threadNum = 1;
    param.threadPriority = -1;
    param.streams[0] = {ONXIP_KIND_MASK_COLOR, ONXIP_KIND_MASK_COLOR, 3, 0, {0, 0}, 0};
    c.SetPipelineParam(pl, &param);
    const OnxipExtInfo all{sizeof(OnxipExtInfo), -1, -1, {0, 0}, 0};
    c.SetParamExtInfo(pl, &all);
    OnxipParamNum assisted{sizeof(OnxipParamNum), on ? 1 : 0, 0, 0, 0};
    c.SetParamNum(pl, OnxipParamIpCode(ONXIP_PARAM_ASSIST_ENABLE), ONXIP_PARAM_ASSIST_ENABLE, &assisted);
    c.SetCallback(pl, &HostCallback);
    int64_t pages = 0;
    for (auto _ : state) {
        g_host.toFeed = 1;
        g_host.received = 0;
        const int32_t rc = c.StartPipeline(pl);
        if (rc != 0x1011 || g_host.received != pagesBack) {
            state.SkipWithError("run failed");
            break;
        }
        pages += g_host.received;
    }
    state.SetItemsProcessed(pages);
    state.counters["pages_out"] = static_cast<double>(pagesBack);
    state.counters["scanner_pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    c.DeletePipeline(pl);
}
BENCHMARK(BM_AssistScan)->ArgName("assisted")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
