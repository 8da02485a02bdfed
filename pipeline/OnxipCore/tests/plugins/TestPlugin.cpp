// Test plug-ins of the core's tests, one source for four variants:
//  1 TestPluginA: units 0x009 and 0x00C, unit parameters of ip 0x009 and the
//    pipeline-level parameters (ip 0xFFF);
//  2 TestPluginB: units 0x002 and 0x01D with numeric parameters of every
//    sharing kind, a parameter that cannot be set and a structure;
//  3 TestNoEntry: no OnxipIpunitInit;
//  4 TestInitFails: OnxipIpunitInit answers 33;
//  5 TestPipeline: units whose behaviour each page chooses through its page
//    parameters (see RunAction below), and the page-split switch 0x1A001.
// Init and shutdown append a line to "$KORVANE_ROOT/plugin-events.txt" so
// that tests see how often the core loads and unloads a plug-in.
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipRecords.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Event(const char* what) {
    const char* root = std::getenv("KORVANE_ROOT");
    if (!root) return;
    std::ofstream(std::string(root) + "/plugin-events.txt", std::ios::app) << what << "\n";
}

[[maybe_unused]] int32_t Process(uint32_t, uint32_t, const OnxipIpunitEntry*, const OnxipIpunitExtInfo*) { return 0; }

#if TEST_PLUGIN_VARIANT == 1
#define PLUGIN_NAME "A"
[[maybe_unused]] OnxipIpunitEntry g_units[] = {
    {0x009, 0x52000, "BG-Smoothing", &Process, 0, 0, 0x1C, 0, 1, {0, 0}},
    {0x00C, 0x10000, "Dropout", &Process, 0, 0, 0x08, 0, 0, {0, 0}},
};
[[maybe_unused]] OnxipParamEntry g_params[] = {
    {0x9003, 0, 1, -5, 5, 0, nullptr},
    {0x9001, 0, 1, 0, 1, 0, nullptr},
    {0x9002, 0, 1, 0, 1, 1, nullptr},
    {0xFFF001, 0, -1, 0, 68, 7, nullptr},
    {0xFFF003, 0, -8, 0, 1036, 7, nullptr},
    {0xFFF004, 0, -8, 0, 1036, 7, nullptr},
    {0xFFF005, 0, -8, 0, 1036, 7, nullptr},
    {0xFFF006, 0, -8, 0, 1036, 7, nullptr},
    {0x6004, 0, 1, 0, 0xFFFF, 0, nullptr},
};
#elif TEST_PLUGIN_VARIANT == 2
#define PLUGIN_NAME "B"
[[maybe_unused]] OnxipIpunitEntry g_units[] = {
    {0x002, 0x52000, "Equal-Order", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x01D, 0x30000, "Barcode", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
};
[[maybe_unused]] OnxipParamEntry g_params[] = {
    {0x2015, 0, 1, 0, 10, 0, nullptr},
    {0x2016, 7, 0, 0, 10, 0, nullptr},       // cannot be set
    {0x2017, 0, 1, 0, 100, 2, nullptr},      // one value for all kinds
    {0x2018, 0, 1, 0, 100, 4, nullptr},      // one value for both sides
    {0x2019, 0, -1, 0, 16, 0, nullptr},      // a 16-byte structure
    {0x1D00E, 0, 1, 0, 255, 0, nullptr},
    {0x1D00F, 0, 1, 0, 255, 0, nullptr},
    {0x1D010, 0, 1, 0, 255, 0, nullptr},
    {0x1D011, 0, 1, 0, 255, 0, nullptr},
    {0x1D012, 0, 1, 0, 255, 0, nullptr},
    {0x1D013, 0, 1, 0, 9999, 0, nullptr},
    {0x1D014, 0, 1, 0, 0x7FFFFFFF, 0, nullptr},
};
#elif TEST_PLUGIN_VARIANT == 5
#define PLUGIN_NAME "P"
// Unit n (ip 0x0A0 + n) reads its action from page parameter n and counts
// its runs in page parameter 10 + n; every run also counts up stream
// parameter 1 of the stream it ran on. Actions (low byte; argument above):
//   0 pass; 1 sleep a random 0..arg ms; 2 return arg; 3 set the page Gone
//   and take charge (4); 4 fill the split page made behind this page with a
//   copy of its colour image and let it go on; 5 on the first run put the
//   page in Wait(Next) and take charge; 6 on the first run answer 34; 7
//   draw a pattern into the colour image, read the grey image the core
//   makes of it and answer 0x36 unless every grey pixel is its weighted sum.
int32_t RunAction(uint32_t pl, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    (void)pl;
    const uint32_t n = unit->ipCode - 0x0A0;
    int32_t action = 0, runs = 0, streamRuns = 0;
    OnxipCommonGetPageParamInt32(page, OnxipPageParamId(n), &action);
    OnxipCommonGetPageParamInt32(page, OnxipPageParamId(10 + n), &runs);
    OnxipCommonSetPageParamInt32(page, OnxipPageParamId(10 + n), runs + 1);
    OnxipCommonGetPageParamInt32Ex(page, ext->stream, OnxipStreamParamId(1), &streamRuns);
    OnxipCommonSetPageParamInt32Ex(page, ext->stream, OnxipStreamParamId(1), streamRuns + 1);
    const int32_t arg = action >> 8;
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    switch (action & 0xFF) {
        case 1: {
            thread_local std::minstd_rand rng(std::random_device{}());
            const int ms = arg > 0 ? static_cast<int>(rng() % static_cast<unsigned>(arg + 1)) : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return 0;
        }
        case 2:
            return arg;
        case 3:
            if (OnxipCommonGetPageData(page, &info, 0, 0, nullptr) != 0) return 0x30;
            info.phase = ONXIP_PHASE_GONE;
            return OnxipCommonSetPageData(page, &info, 0, 0, nullptr) == 0 ? 4 : 0x31;
        case 4: {
            if (OnxipCommonGetPageData(page, &info, 0, 0, nullptr) != 0) return 0x30;
            const uint32_t split = info.pipelineWord100;
            if (!split) return 0;
            OnxipImageInfo image{};
            image.size = kOnxipImageInfoSize;
            if (OnxipCommonGetPageData(page, nullptr, 0, ONXIP_KIND_COLOR, &image) != 0) return 0x32;
            void* copy = nullptr;
            if (OnxipCommonAllocMem(&copy, image.dataSize) != 0) return 34;
            std::memcpy(copy, image.data, image.dataSize);
            image.data = copy;
            if (OnxipCommonSetPageData(split, nullptr, 0, ONXIP_KIND_COLOR, &image) != 0) return 0x33;
            OnxipPageInfo child{};
            child.size = kOnxipPageInfoSize;
            if (OnxipCommonGetPageData(split, &child, 0, 0, nullptr) != 0) return 0x34;
            // The split page takes this page's output kinds and goes on.
            std::memcpy(child.streams, info.streams, sizeof(child.streams));
            child.phase = ONXIP_PHASE_WAIT;
            return OnxipCommonSetPageData(split, &child, 0, 0, nullptr) == 0 ? 0 : 0x35;
        }
        case 5:
            if (runs > 0) return 0;
            if (OnxipCommonGetPageData(page, &info, 0, 0, nullptr) != 0) return 0x30;
            info.phase = ONXIP_PHASE_WAIT_NEXT;
            return OnxipCommonSetPageData(page, &info, 0, 0, nullptr) == 0 ? 4 : 0x31;
        case 6:
            return runs > 0 ? 0 : ONXIP_ERR_NO_MEMORY;
        case 7: {
            OnxipImageInfo colour{};
            colour.size = kOnxipImageInfoSize;
            if (OnxipCommonGetPageData(page, nullptr, 0, ONXIP_KIND_COLOR, &colour) != 0) return 0x32;
            auto* c = static_cast<uint8_t*>(colour.data);
            for (uint32_t i = 0; i < colour.bytesPerLine * colour.height; ++i)
                c[i] = static_cast<uint8_t>(i * 7 + page * 13 + (i >> 5));
            OnxipImageInfo grey{};
            grey.size = kOnxipImageInfoSize;
            if (OnxipCommonGetPageData(page, nullptr, 0, ONXIP_KIND_GRAY, &grey) != 0) return 0x36;
            if (grey.width != colour.width || grey.height != colour.height) return 0x36;
            for (uint32_t y = 0; y < colour.height; ++y)
                for (uint32_t x = 0; x < colour.width; ++x) {
                    const uint8_t* p = c + y * colour.bytesPerLine + 3 * x;
                    const uint32_t want = (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8;
                    if (static_cast<const uint8_t*>(grey.data)[y * grey.bytesPerLine + x] != want) return 0x36;
                }
            return 0;
        }
        default:
            return 0;
    }
}
[[maybe_unused]] OnxipIpunitEntry g_units[] = {
    {0x0A1, 0x20000, "Step-1", &RunAction, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0A2, 0x40000, "Step-2", &RunAction, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0A3, 0xFFFFFFFF, "Never", &RunAction, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0A4, 0x50000, "Mono-Only", &RunAction, 0, 0, 0x10, 0, 0, {0, 0}},
    {0x0A5, 0x60000, "Any-Kind", &RunAction, 0, 0, 0x10, 1, 0, {0, 0}},
};
[[maybe_unused]] OnxipParamEntry g_params[] = {
    {0x1A001, 0, 1, 0, 1, 0, nullptr},
};
#else
#define PLUGIN_NAME "X"
[[maybe_unused]] OnxipIpunitEntry g_units[] = {{0x0E0, 0x1000, "Unused", &Process, 0, 0, 0x1C, 0, 0, {0, 0}}};
[[maybe_unused]] OnxipParamEntry g_params[] = {{0xE0001, 0, 1, 0, 1, 0, nullptr}};
#endif

[[maybe_unused]] int32_t Shutdown(OnxipIpunitInfo*) {
    Event("shutdown " PLUGIN_NAME);
    return 0;
}

}  // namespace

#if TEST_PLUGIN_VARIANT != 3
PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    if (!info) return ONXIP_ERR_INVALID_ARG;
    if (info->size != kOnxipIpunitInfoSize) return ONXIP_ERR_RECORD_SIZE;
#if TEST_PLUGIN_VARIANT == 4
    Event("init-fails " PLUGIN_NAME);
    return ONXIP_ERR_RECORD_SIZE;
#else
    info->version = 0x00010002;
    info->build = 3;
    info->interfaceVersion = 1;
    info->unitCount = sizeof(g_units) / sizeof(g_units[0]);
    info->paramCount = sizeof(g_params) / sizeof(g_params[0]);
    info->units = g_units;
    info->params = g_params;
    info->shutdown = &Shutdown;
    Event("init " PLUGIN_NAME);
    OnxLog(ONXLOG_TRACE, "%s initialized %u.%u.%u.%u", "TestPlugin" PLUGIN_NAME, 1u, 2u, 0u, 3u);
    return 0;
#endif
}
#endif
