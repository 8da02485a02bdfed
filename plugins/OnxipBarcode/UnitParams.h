// Reading the barcode plug-in's unit parameters for one unit call.
#pragma once

#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"
#include "plugins/OnxipBarcode/Barcode.h"

#include <cstring>

namespace Barcode {

// A numeric parameter, or the fallback when it cannot be read.
inline int32_t ReadNum(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext, int32_t fallback) {
    OnxipParamEntry entry{};
    if (OnxipCommonGetIpunitParam(pl, (id >> 12) & 0xFFF, id, &entry, ext) != ONXIP_OK || entry.kind <= 0)
        return fallback;
    return entry.value;
}

// A code list (size word 40) with its count limited to 32. The read's status.
inline int32_t ReadList(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext, CodeList* list) {
    std::memset(list, 0, sizeof *list);
    list->size = sizeof *list;
    OnxipParamEntry entry{};
    entry.data = list;
    const int32_t rc = OnxipCommonGetIpunitParam(pl, (id >> 12) & 0xFFF, id, &entry, ext);
    if (rc != ONXIP_OK) list->count = 0;
    if (list->count > 32) list->count = 32;
    return rc;
}

// The pipeline-level result-file path (ONXIP_PARAM_RESULT_LOG_PATH); empty
// when not set.
inline void ReadResultPath(uint32_t pl, const OnxipIpunitExtInfo* ext, OnxipPathParam* path) {
    std::memset(path, 0, sizeof *path);
    path->size = sizeof *path;
    OnxipParamEntry entry{};
    entry.data = path;
    if (OnxipCommonGetIpunitParam(pl, ONXIP_PIPELINE_IP_CODE, ONXIP_PARAM_RESULT_LOG_PATH, &entry, ext) != ONXIP_OK)
        path->text[0] = 0;
    path->text[sizeof path->text - 1] = 0;
}

}  // namespace Barcode
