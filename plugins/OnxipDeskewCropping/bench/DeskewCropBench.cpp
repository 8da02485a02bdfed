// Pages per second of the deskew-and-crop unit through the pipeline core:
// A4 pages at 300 dpi, grey and colour, with the document skewed by 0 and 5
// degrees on a black backing, automatic border detection as the data
// source's defaults ask for it (crop mode 1, document crop): each page is
// deskewed and cropped to the document, as a feeder page by the advanced
// engine and as a flatbed page by GorbCrop. The pipeline
// holds this plug-in alone; its other units pass every page on. The host
// copies the drawn page into a new page buffer for every page, as a data
// source does. The duplex benchmark feeds sheets: a front page and its
// back (the front mirrored, 1.5 mm off), cropped together by the duplex
// unit.
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipCore.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/ImportedLibraries.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPagesPerRun = 8;

struct Core {
#define BIND(name) decltype(&Onxip##name) name = nullptr;
    BIND(InitCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting) BIND(SetPipelineParam)
    BIND(SetParamNum) BIND(SetCallback) BIND(StartPipeline) BIND(CreatePage) BIND(DeletePage) BIND(SetPageDataEx)
    BIND(SetPageParamInt32) BIND(AddPageToPipeline) BIND(GetPageFromPipeline) BIND(GetPageDataEx)
#undef BIND
    bool ok = false;

    Core() {
        const fs::path dir = fs::temp_directory_path() / ("onxdc-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        setenv("KORVANE_ROOT", (dir / "root").c_str(), 1);
        const auto over = fs::copy_options::overwrite_existing;
        fs::copy_file(ONXDC_BENCH_CORE_PATH, dir / "OnxipCore.so", over);
        fs::copy_file(ONXDC_BENCH_PLUGIN_PATH, dir / "OnxipDeskewCropping.onxu", over);
        std::FILE* f = std::fopen((dir / "DeskewCropBench.onxs").c_str(), "w");
        if (!f) return;
        std::fputs("IPU|OnxipDeskewCropping\n", f);
        std::fclose(f);
        if (!onxdc_test::LoadImportedLibraries(ONXDC_BENCH_SHARE_PATH, ONXDC_BENCH_PLATFORM_DIR)) return;
        plat::HMODULE h = plat::LoadLibraryA((dir / "OnxipCore.so").c_str());
        if (!h) return;
#define BIND(name) name = reinterpret_cast<decltype(&Onxip##name)>(plat::GetProcAddress(h, "Onxip" #name));
        BIND(InitCore) BIND(CreatePipeline) BIND(DeletePipeline) BIND(LoadPipelineSetting) BIND(SetPipelineParam)
        BIND(SetParamNum) BIND(SetCallback) BIND(StartPipeline) BIND(CreatePage) BIND(DeletePage) BIND(SetPageDataEx)
        BIND(SetPageParamInt32) BIND(AddPageToPipeline) BIND(GetPageFromPipeline) BIND(GetPageDataEx)
#undef BIND
        ok = InitCore && InitCore() == ONXIP_OK;
    }
};

Core& TheCore() {
    static Core core;
    return core;
}

struct Host {
    uint32_t pl = 0;
    OnxipImageInfo page{};  // the drawn page, copied for every page fed
    uint8_t source = 1;     // 1 feeder, 2 flatbed
    OnxipImageInfo back{};  // with duplex: the back page of every sheet
    bool duplex = false;
    int fed = 0;
    int toFeed = 0;
    int received = 0;
    uint32_t lastWidth = 0;  // of the last page taken
    uint32_t lastHeight = 0;
    std::vector<uint8_t>* keep = nullptr;  // receives the last page's rows when set
    uint32_t lastStride = 0;
};
Host g_host;

int32_t HostCallback(uint32_t reason, uint32_t pl, uint32_t, uint32_t, uint32_t) {
    Core& c = TheCore();
    if (reason == 1) {
        if (g_host.toFeed <= 0) return 17;
        --g_host.toFeed;
        uint32_t page = 0;
        if (c.CreatePage(&page) != ONXIP_OK) return 0x20;
        OnxipPageInfo record{};
        record.size = kOnxipPageInfoSize;
        const bool back = g_host.duplex && g_host.fed++ % 2 == 1;
        onxdc::PageSide(record) = back ? 1 : 0;
        onxdc::PageSource(record) = g_host.source;
        onxdc::PageBackground(record) = onxdc::kBackgroundBlack;
        onxdc::PageCropState(record) = onxdc::kCropToDo;
        c.SetPageDataEx(page, &record, 0, ONXIP_KIND_NONE, nullptr);
        const OnxipImageInfo& drawn = back ? g_host.back : g_host.page;
        OnxipImageInfo image = drawn;
        image.data = nullptr;
        if (OnxipCommonAllocMem(&image.data, image.dataSize) != ONXIP_OK) return 0x20;
        std::memcpy(image.data, drawn.data, image.dataSize);
        c.SetPageDataEx(page, nullptr, 0, ONXIP_KIND_SOURCE, &image);
        c.SetPageParamInt32(page, onxdc::ONXIP_PAGE_PARAM_WIDTH, 21000);
        c.SetPageParamInt32(page, onxdc::ONXIP_PAGE_PARAM_LENGTH, 29700);
        c.AddPageToPipeline(pl, page);
        return 0;
    }
    if (reason == 5) {
        uint32_t page = 0;
        while (c.GetPageFromPipeline(pl, &page) == ONXIP_OK) {
            OnxipImageInfo image{};
            image.size = kOnxipImageInfoSize;
            if (c.GetPageDataEx(page, nullptr, 0, ONXIP_KIND_SOURCE, &image) == ONXIP_OK) {
                g_host.lastWidth = image.width;
                g_host.lastHeight = image.height;
                g_host.lastStride = image.bytesPerLine;
                if (g_host.keep && image.data) {
                    const auto* p = static_cast<const uint8_t*>(image.data);
                    g_host.keep->assign(p, p + static_cast<size_t>(image.height) * image.bytesPerLine);
                }
            }
            c.DeletePage(page);
            ++g_host.received;
        }
    }
    return 0;
}

// A pipeline of the plug-in alone for pages of the depth, crop mode 1 (the
// data source's default border detection); 0 when it cannot be made.
uint32_t MakePipeline(Core& c, uint8_t bits) {
    uint32_t pl = 0;
    if (c.CreatePipeline(&pl) != ONXIP_OK) return 0;
    c.LoadPipelineSetting(pl, "DeskewCropBench");
    OnxipPipelineParam param{};
    param.size = sizeof(param);
    param.side = 0xFF;
    param.threadNum = 1;
    param.threadPriority = -1;
    const uint32_t kinds = bits == 8 ? ONXIP_KIND_MASK_GRAY : ONXIP_KIND_MASK_COLOR;
    param.streams[0] = {kinds, kinds, 3, 1, {0, 0}, 0};
    c.SetPipelineParam(pl, &param);
    const OnxipParamNum cropMode{sizeof(OnxipParamNum), 1, 0, 0, 0};
    c.SetParamNum(pl, OnxipParamIpCode(ONXIP_PARAM_CROP_MODE), ONXIP_PARAM_CROP_MODE, &cropMode);
    c.SetCallback(pl, &HostCallback);
    g_host.pl = pl;
    return pl;
}

// True when the last page came out cropped to the document (A4: 2480 x
// 3508).
bool LastPageCropped() {
    return g_host.lastWidth >= 2470 && g_host.lastWidth <= 2490 && g_host.lastHeight >= 3498 &&
           g_host.lastHeight <= 3518;
}

// Runs kPagesPerRun pages through the pipeline per iteration and checks
// that the last one came out cropped to the document.
void RunPages(benchmark::State& state, Core& c, uint32_t pl) {
    int64_t pages = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        g_host.toFeed = kPagesPerRun;
        g_host.received = 0;
        g_host.fed = 0;
        c.StartPipeline(pl);
        if (g_host.received != kPagesPerRun) {
            state.SkipWithError("run failed");
            break;
        }
        pages += g_host.received;
    }
    if (!LastPageCropped())
        state.SkipWithError(("page not cropped to the document: " + std::to_string(g_host.lastWidth) + " x " +
                             std::to_string(g_host.lastHeight))
                                .c_str());
    state.SetItemsProcessed(pages);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    // The process's CPU time (all threads) a page: the unit's work, as the
    // machine's other load leaves it.
    if (pages > 0)
        state.counters["cpu_ms_per_page"] =
            1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / static_cast<double>(pages);
}

// args: bits per pixel, skew angle in degrees, page source (1 feeder, 2
// flatbed).
void BM_DeskewCropUnit(benchmark::State& state) {
    Core& c = TheCore();
    if (!c.ok) {
        state.SkipWithError("core not loaded");
        return;
    }
    const auto bits = static_cast<uint8_t>(state.range(0));
    g_host.page = onxdc_test::DrawPage(onxdc_test::A4Page(bits, static_cast<double>(state.range(1))));
    g_host.source = static_cast<uint8_t>(state.range(2));
    const uint32_t pl = MakePipeline(c, bits);
    RunPages(state, c, pl);
    c.DeletePipeline(pl);
    OnxipCommonFreeMem(g_host.page.data);
}
BENCHMARK(BM_DeskewCropUnit)
    ->ArgsProduct({{8, 24}, {0, 5}, {1, 2}})
    ->ArgNames({"bits", "degrees", "source"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// args: skew angle in degrees. Colour sheets, both sides cropped
// (DuplexCropSides 3); pages/s counts both pages of a sheet.
void BM_DeskewCropDuplexUnit(benchmark::State& state) {
    Core& c = TheCore();
    if (!c.ok) {
        state.SkipWithError("core not loaded");
        return;
    }
    const onxdc_test::PageSpec front = onxdc_test::A4Page(24, static_cast<double>(state.range(0)));
    onxdc_test::PageSpec back = front;
    back.left = front.width - front.left - front.docWidth + 18;
    back.top = front.top + 12;
    back.angleDegrees = -front.angleDegrees;
    g_host.page = onxdc_test::DrawPage(front);
    g_host.back = onxdc_test::DrawPage(back);
    g_host.source = 1;
    g_host.duplex = true;
    const uint32_t pl = MakePipeline(c, 24);
    const OnxipParamNum sides{sizeof(OnxipParamNum), 3, 0, 0, 0};
    c.SetParamNum(pl, OnxipParamIpCode(ONXIP_PARAM_DUPLEX_CROP_SIDES), ONXIP_PARAM_DUPLEX_CROP_SIDES, &sides);
    RunPages(state, c, pl);
    c.DeletePipeline(pl);
    g_host.duplex = false;
    OnxipCommonFreeMem(g_host.page.data);
    OnxipCommonFreeMem(g_host.back.data);
}
BENCHMARK(BM_DeskewCropDuplexUnit)->Arg(0)->Arg(5)->ArgName("degrees")->UseRealTime()->Unit(benchmark::kMillisecond);

// Writes rows as a binary PGM (8 bits) or PPM (24 bits).
bool WritePnm(const std::string& path, const uint8_t* rows, uint32_t stride, uint8_t bits, uint32_t width,
              uint32_t height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P%d\n%u %u\n255\n", bits == 8 ? 5 : 6, width, height);
    const size_t bytes = static_cast<size_t>(width) * (bits / 8);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y)
        ok = std::fwrite(rows + static_cast<size_t>(y) * stride, 1, bytes, f) == bytes;
    return std::fclose(f) == 0 && ok;
}

// For comparisons with other tools: writes each benchmark page
// (a4_<bits>_<degrees>.pnm) and what the unit made of it
// (cropped_<bits>_<degrees>.pnm) into the folder. 0, or 1 on failure.
int WritePages(const std::string& folder) {
    Core& c = TheCore();
    if (!c.ok) return 1;
    for (uint8_t bits : {8, 24})
        for (int degrees : {0, 5}) {
            const std::string name = std::to_string(bits) + "_" + std::to_string(degrees) + ".pnm";
            g_host.page = onxdc_test::DrawPage(onxdc_test::A4Page(bits, degrees));
            g_host.source = 1;
            const OnxipImageInfo& in = g_host.page;
            if (!WritePnm(folder + "/a4_" + name, static_cast<const uint8_t*>(in.data), in.bytesPerLine, bits,
                          in.width, in.height))
                return 1;
            const uint32_t pl = MakePipeline(c, bits);
            std::vector<uint8_t> out;
            g_host.keep = &out;
            g_host.toFeed = 1;
            g_host.received = 0;
            c.StartPipeline(pl);
            g_host.keep = nullptr;
            c.DeletePipeline(pl);
            OnxipCommonFreeMem(g_host.page.data);
            if (g_host.received != 1 || !LastPageCropped() ||
                !WritePnm(folder + "/cropped_" + name, out.data(), g_host.lastStride, bits, g_host.lastWidth,
                          g_host.lastHeight))
                return 1;
        }
    return 0;
}

}  // namespace

// --write-pages FOLDER writes the pages and their results instead of
// running the benchmarks.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-pages") return WritePages(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
