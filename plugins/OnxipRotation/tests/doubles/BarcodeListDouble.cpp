// Test double of the barcode plug-in: no units, only its symbology list
// parameter 0x1D001 (a 40-byte block), which the rotation unit reads.
#include "pipeline/include/OnxipRecords.h"

#include <iterator>

namespace {
OnxipParamEntry g_params[] = {{0x1D001, 0, -1, 0, 40, 3, nullptr}};
OnxipIpunitEntry g_units[1] = {};
int32_t Shutdown(OnxipIpunitInfo*) { return 0; }
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    if (!info) return ONXIP_ERR_INVALID_ARG;
    if (info->size != kOnxipIpunitInfoSize) return ONXIP_ERR_RECORD_SIZE;
    info->version = 1;
    info->interfaceVersion = 1;
    info->unitCount = 0;
    info->paramCount = static_cast<uint16_t>(std::size(g_params));
    info->units = g_units;
    info->params = g_params;
    info->shutdown = &Shutdown;
    return ONXIP_OK;
}
