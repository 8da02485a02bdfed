// A plug-in of three units that leave the page as it is: the pipeline's own
// cost per page is what the benchmark measures.
#include "pipeline/include/OnxipRecords.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int32_t PassThrough(uint32_t, uint32_t, const OnxipIpunitEntry*, const OnxipIpunitExtInfo*) { return 0; }

OnxipIpunitEntry g_units[] = {
    {0x0B1, 0x20000, "Pass-1", &PassThrough, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0B2, 0x40000, "Pass-2", &PassThrough, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0B3, 0x90000, "Pass-3", &PassThrough, 0, 0, 0x1C, 0, 0, {0, 0}},
};
OnxipParamEntry g_params[] = {{0xB1001, 0, 1, 0, 1, 0, nullptr}};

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
    info->shutdown = nullptr;
    return 0;
}
