// The two recognition exports of the barcode plug-in that the runner
// program ZorqIpProcOnxa binds by name and calls on a request.
//
// The barcode engine that does the recognition is not part of this build
// yet, so both exports answer as the plug-in does when the engine file
// cannot be loaded: status 55, no result (a null block, code 0). They never
// report a recognition that was not done.
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"

#define ONXIP_BARCODE_EXPORT extern "C" __attribute__((visibility("default")))

// Barcode search on the request's images. 35 for a null request or block
// pointer, else 55 (no engine); the block is left as it was given.
ONXIP_BARCODE_EXPORT int32_t BarcodeNotUseIpProc(uint32_t, const OnxipBarcodeCall* request, void** result) {
    if (!request || !result) return ONXIP_ERR_INVALID_ARG;
    OnxLog(ONXLOG_ERROR, "%s engine not available ec=0x%08X", "BarcodeNotUseIpProc", ONXIP_ERR_LOAD_LIBRARY);
    return ONXIP_ERR_LOAD_LIBRARY;
}

// Patch-code search on the request's image. 35 for a null argument, else
// 55 (no engine) with the code 0.
ONXIP_BARCODE_EXPORT int32_t PatchCodeNotUseIpProc(uint32_t, const OnxipPatchCodeCall* request, int32_t* code) {
    if (!request || !code) return ONXIP_ERR_INVALID_ARG;
    *code = 0;
    OnxLog(ONXLOG_ERROR, "%s engine not available ec=0x%08X", "PatchCodeNotUseIpProc", ONXIP_ERR_LOAD_LIBRARY);
    return ONXIP_ERR_LOAD_LIBRARY;
}
