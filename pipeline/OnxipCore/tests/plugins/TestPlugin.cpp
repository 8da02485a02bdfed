// Test plug-ins of the core's tests, one source for four variants:
//  1 TestPluginA: units 0x009 and 0x00C, unit parameters of ip 0x009 and the
//    pipeline-level parameters (ip 0xFFF);
//  2 TestPluginB: units 0x002 and 0x01D with numeric parameters of every
//    sharing kind, a parameter that cannot be set and a structure;
//  3 TestNoEntry: no OnxipIpunitInit;
//  4 TestInitFails: OnxipIpunitInit answers 33.
// Init and shutdown append a line to "$KORVANE_ROOT/plugin-events.txt" so
// that tests see how often the core loads and unloads a plug-in.
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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
