// Least forms of engine services that are built elsewhere and not yet in
// this tree: the queued-error check, the release and failure marking of
// output records, the endorser counter advance and the JPEG page encoder.
// None reports success for work it does not do.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/JpegPageEncoder.h"
#include "source/engine/ScanEngine.h"

#include "platform/kernel/Sync.h"

// Records of kind image or end pass on to the transfer; any error or status
// record fails the transfer with TWCC_BUMMER (the mapping to its own return
// and condition code is not built here).
TW_UINT16 CTWAINDS_Vondra::checkQueueErrCode(_VD_IMAGEDATAVIP* record) {
    if (record && record->head.kind == kRecordPage) return 0;
    setConditionCode(TWCC_BUMMER);
    return TWRC_FAILURE;
}

TW_UINT16 CTWAINDS_Vondra::checkQueueErrCodeForAssistImage(_VD_ASSISTIMAGEIP* record) {
    if (record && record->head.kind == kRecordPage) return 0;
    setConditionCode(TWCC_BUMMER);
    return TWRC_FAILURE;
}

void CTWAINDS_Vondra::checkQueueErrCodeKvrtwainOpration(const uint32_t*, TW_UINT16* returnCode,
                                                        TW_UINT16* conditionCode, uint32_t*) {
    if (returnCode) *returnCode = TWRC_FAILURE;
    if (conditionCode) *conditionCode = TWCC_BUMMER;
}

// Frees the record's pixels under outputListLock; 1 when the lock or the
// free failed.
int CScanEngine::ReleaseImageData(_VD_IMAGEDATAVIP* record) {
    if (!record) return 1;
    if (!LockList(outputListLock, true)) return 1;
    const int rc = FreePipelineBuffer(record->pixels);
    plat::ReleaseMutex(outputListLock);
    return rc;
}

int CScanEngine::ReleaseAssistImageData(_VD_ASSISTIMAGEIP* record) {
    if (!record) return 1;
    if (!LockList(outputListLock, false)) return 1;
    const int rc = FreePipelineBuffer(record->pixels);
    plat::ReleaseMutex(outputListLock);
    return rc;
}

int CScanEngine::MarkImageFailed(_VD_IMAGEDATAVIP* record) {
    if (!record || !LockList(outputListLock, true)) return 1;
    record->head.kind = kRecordReadError;
    plat::ReleaseMutex(outputListLock);
    return 0;
}

int CScanEngine::MarkAssistImageFailed(_VD_ASSISTIMAGEIP* record) {
    if (!record || !LockList(outputListLock, false)) return 1;
    record->head.kind = kRecordReadError;
    plat::ReleaseMutex(outputListLock);
    return 0;
}

// The counters are not advanced here: 1 (a needed container is missing).
int CScanEngine::AdvanceEndorserCounters(const _VD_IMAGEDATAVIP*) { return 1; }

// No quantisation tables here: 0.
int GetJpegQuantTables(uint32_t, const uint8_t**, uint32_t*, const uint8_t**, uint32_t*, uint8_t, int) { return 0; }

// No encoder here: the library's failure result.
int EncodeJpeg(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, const uint8_t*, uint8_t*, uint32_t*,
               const char*, uint8_t, const uint8_t*, const uint8_t*, const plat::IJL_HUFFTABLE*) {
    return -1;
}
