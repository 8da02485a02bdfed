// Test plug-in of the engine's tests: the units and unit parameters that
// the source's tone, binarisation and colour setters address, declared with
// wide ranges so that every value the setters compute is accepted and can
// be read back through the core's API. The units do nothing to pages.
#include "pipeline/include/OnxipRecords.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int32_t Process(uint32_t, uint32_t, const OnxipIpunitEntry*, const OnxipIpunitExtInfo*) { return 0; }

OnxipIpunitEntry g_units[] = {
    {0x009, 0x10000, "BG-Smoothing", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x00B, 0x11000, "Tone", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x00C, 0x12000, "Dropout-Color", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x00D, 0x13000, "Emphasis", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x00E, 0x14000, "Binarisation", &Process, 0, 0, 0x10, 0, 0, {0, 0}},
    {0x00F, 0x15000, "Threshold", &Process, 0, 0, 0x10, 0, 0, {0, 0}},
    {0x016, 0x16000, "sRGB", &Process, 0, 0, 0x04, 0, 0, {0, 0}},
    {0x01E, 0x17000, "Reverse-Color", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x01F, 0x18000, "Change-Resolution-1", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x020, 0x19000, "White-Level", &Process, 0, 0, 0x1C, 0, 0, {0, 0}},
};

constexpr int32_t kLow = -100000, kHigh = 100000;
#define NUM(id) {id, 0, 1, kLow, kHigh, 0, nullptr}
#define BLOCK(id, size) {id, 0, -1, 0, size, 0, nullptr}
OnxipParamEntry g_params[] = {
    NUM(0x9001), NUM(0x9002), NUM(0x9003),
    NUM(0xB001), NUM(0xB002), NUM(0xB003), NUM(0xB004), NUM(0xB005), NUM(0xB006), BLOCK(0xB008, 264),
    NUM(0xB033), NUM(0xB034), NUM(0xB035), NUM(0xB036), NUM(0xB037), NUM(0xB038), BLOCK(0xB03A, 264),
    NUM(0xB065),
    NUM(0xC001), NUM(0xC002), BLOCK(0xC003, 24), NUM(0xC004),
    NUM(0xD001),
    NUM(0xE002), NUM(0xE003), NUM(0xE004), NUM(0xE005), NUM(0xE009), NUM(0xE00A),
    NUM(0xF001), NUM(0xF002), NUM(0xF003), BLOCK(0xF004, 1040), NUM(0xF005), NUM(0xF006),
    NUM(0x16001), NUM(0x1E001), NUM(0x1F001), NUM(0x20001),
    NUM(0xFFD001), NUM(0xFFD002), NUM(0xFFE003),
    {0xFFF001, 0, -1, 0, 40, 7, nullptr},
};
#undef NUM
#undef BLOCK

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    if (!info) return ONXIP_ERR_INVALID_ARG;
    if (info->size != kOnxipIpunitInfoSize) return ONXIP_ERR_RECORD_SIZE;
    info->version = 0x00010000;
    info->build = 1;
    info->interfaceVersion = 1;
    info->unitCount = sizeof(g_units) / sizeof(g_units[0]);
    info->paramCount = sizeof(g_params) / sizeof(g_params[0]);
    info->units = g_units;
    info->params = g_params;
    info->shutdown = &Shutdown;
    return 0;
}
