// Queued error records on the application's side: the mapping tables, the
// checks the transfer entry points run on each record they take, and the
// engine services that release or fail a queued record.
#include "source/engine/QueuedErrors.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/ScanEngine.h"

#include "platform/kernel/Sync.h"

namespace {

constexpr uint32_t kAnyClass = 0xFFFFFFFF;

enum class Match : uint8_t { Any, Low12, Equal };

struct ErrorRow {
    uint32_t errClass;  // kAnyClass matches every class
    Match match;
    uint32_t value;
    uint32_t messageId;
    TW_UINT16 conditionCode;
    TW_UINT16 conditionCodeIsis;
    bool transfer;
};

// First matching row wins. Every row but the transfer row returns 1 and
// raises the close request.
constexpr ErrorRow kOutputRows[] = {
    {1, Match::Low12, 0x22, 0xC0001F41, 2, 2, false},  // pipeline out of memory
    {1, Match::Any, 0, 0xC0001F40, 1, 1, false},
    {2, Match::Low12, 0x22, 0xC0002328, 2, 2, false},
    {2, Match::Low12, 0x71, 0, 0, 0, true},
    {2, Match::Any, 0, 0xC0002329, 1, 1, false},
    {3, Match::Equal, 39, 0xC0000BBA, 1, 1, false},   // disk full
    {3, Match::Equal, 126, 0xC0000BB9, 1, 1, false},  // module not found
    {3, Match::Any, 0, 0xC0000BB8, 2, 2, false},
    {4, Match::Equal, 0x10002, 0xC0001B58, 2, 2, false},
    {4, Match::Any, 0, 0xC0001B59, 1, 1, false},
    {7, Match::Equal, 0x10002, 0xC0000BB8, 2, 2, false},
    {7, Match::Equal, 3, 0xC00007D1, 1, 18, false},
    {7, Match::Equal, 0x10003, 0xC00007D5, 1, 1, false},  // the assisted-scan window's request refused
    {7, Match::Equal, 0x10004, 0xC00007D6, 1, 1, false},  // the window stopped answering
    {7, Match::Equal, 0x10005, 0xC00007D7, 1, 1, false},  // the window ended the scan
    {7, Match::Any, 0, 0xC00007D0, 1, 1, false},
    {8, Match::Any, 0, 0xC0001770, 2, 2, false},
    {kAnyClass, Match::Any, 0, 0xC00007D0, 1, 1, false},
};

constexpr ErrorRow kAssistRows[] = {
    {1, Match::Low12, 0x22, 0, 2, 2, false},
    {1, Match::Any, 0, 0, 1, 1, false},
    {2, Match::Low12, 0x22, 0, 2, 2, false},
    {2, Match::Low12, 0x71, 0, 0, 0, true},
    {2, Match::Any, 0, 0, 1, 1, false},
    {3, Match::Equal, 39, 0, 1, 1, false},
    {3, Match::Equal, 126, 0, 1, 1, false},
    {3, Match::Any, 0, 0, 2, 2, false},
    {4, Match::Equal, 0x10002, 0, 2, 2, false},
    {4, Match::Any, 0, 0, 1, 1, false},
    {7, Match::Any, 0, 0, 1, 1, false},
    {8, Match::Any, 0, 0, 2, 2, false},
    {kAnyClass, Match::Any, 0, 0, 1, 1, false},
};

bool Matches(const ErrorRow& row, uint32_t errClass, uint32_t code) {
    if (row.errClass != kAnyClass && row.errClass != errClass) return false;
    switch (row.match) {
    case Match::Any: return true;
    case Match::Low12: return (code & 0xFFF) == row.value;
    case Match::Equal: return code == row.value;
    }
    return false;
}

constexpr uint16_t kAnyStatus = 0xFFFF;

struct StatusRow {
    uint16_t errorCode;  // kAnyStatus matches every value
    uint16_t addInfo;
    bool cancelCase;  // scanctl's cancel (3 << 16 | 2) takes precedence
    TW_UINT16 returnCode;
    TW_UINT16 conditionCode;
    TW_UINT16 conditionCodeTwain2;  // for an application that declares DF_APP2
};

constexpr StatusRow kStatusRows[] = {
    {3, 0x180, false, TWRC_FAILURE, TWCC_PAPERJAM, TWCC_PAPERJAM},
    {3, 0x280, false, TWRC_FAILURE, TWCC_OPERATIONERROR, TWCC_INTERLOCK},
    {3, 0x380, true, TWRC_CANCEL, TWCC_OPERATIONERROR, TWCC_NOMEDIA},
    {3, 0x780, false, TWRC_FAILURE, TWCC_PAPERDOUBLEFEED, TWCC_PAPERDOUBLEFEED},
    {3, 0x1080, false, TWRC_FAILURE, TWCC_OPERATIONERROR, TWCC_OPERATIONERROR},
    {3, 0x2080, false, TWRC_FAILURE, TWCC_OPERATIONERROR, TWCC_OPERATIONERROR},
    {3, 0x1380, false, TWRC_SUCCESS, TWCC_SUCCESS, TWCC_SUCCESS},
    {3, kAnyStatus, true, TWRC_FAILURE, TWCC_OPERATIONERROR, TWCC_OPERATIONERROR},
    {kAnyStatus, kAnyStatus, true, TWRC_FAILURE, TWCC_OPERATIONERROR, TWCC_OPERATIONERROR},
};

// scanctl's cancel: TWRC_CANCEL with condition code 2, which the
// application is given as it stands.
constexpr TW_UINT16 kScanctlCancelCondition = 2;
constexpr uint32_t kScanctlCancelCode = (uint32_t{TWRC_CANCEL} << 16) | kScanctlCancelCondition;

// The record kinds that carry an error or a status instead of an image.
bool IsErrorRecord(uint32_t kind) { return kind == kRecordReadError || kind == kRecordOutputError; }

}  // namespace

QueuedErrorResult MapQueuedError(uint32_t errClass, uint32_t code, bool isis, bool assisted) {
    const ErrorRow* rows = assisted ? kAssistRows : kOutputRows;
    const size_t count = assisted ? std::size(kAssistRows) : std::size(kOutputRows);
    for (size_t i = 0; i < count; ++i) {
        const ErrorRow& row = rows[i];
        if (!Matches(row, errClass, code)) continue;
        if (row.transfer) return {TWRC_SUCCESS, TWCC_SUCCESS, 0, false, true};
        return {TWRC_FAILURE, isis ? row.conditionCodeIsis : row.conditionCode, row.messageId, true, false};
    }
    return {TWRC_FAILURE, TWCC_BUMMER, 0xC00007D0, true, false};  // not reached: the last row matches all
}

void MapDeviceStatus(uint32_t code, const tagTW_EXT_STATUS& status, bool isis, bool twain2, TW_UINT16* returnCode,
                     TW_UINT16* conditionCode) {
    for (const StatusRow& row : kStatusRows) {
        if (row.errorCode != kAnyStatus && row.errorCode != status.ErrorCode) continue;
        if (row.addInfo != kAnyStatus && row.addInfo != status.AddInfo) continue;
        TW_UINT16 rc = row.returnCode;
        TW_UINT16 cc = twain2 ? row.conditionCodeTwain2 : row.conditionCode;
        if (row.cancelCase && code == kScanctlCancelCode) {
            rc = isis ? TWRC_FAILURE : TWRC_CANCEL;
            cc = kScanctlCancelCondition;
        }
        if (returnCode) *returnCode = rc;
        if (conditionCode) *conditionCode = cc;
        return;
    }
}

// ---- the data-source object's checks ----

void CTWAINDS_Vondra::checkQueueErrCodeKvrtwainOpration(const uint32_t* code, TW_UINT16* returnCode,
                                                        TW_UINT16* conditionCode, uint32_t* messageId) {
    (void)messageId;  // the class-100 mapping shows no message
    static const tagTW_EXT_STATUS kNoStatus{};
    const tagTW_EXT_STATUS& status = m_ScanEngine ? m_ScanEngine->extStatus : kNoStatus;
    MapDeviceStatus(code ? *code : 0, status, getDsType() == DS_TYPE_ISIS, (m_AppIdentity.SupportedGroups & DF_APP2) != 0,
                    returnCode, conditionCode);
}

TW_UINT16 CTWAINDS_Vondra::checkQueueErrCode(_VD_IMAGEDATAVIP* record) {
    if (!record) {
        setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    if (!IsErrorRecord(record->head.kind)) return TWRC_SUCCESS;
    QueuedErrorResult r{};
    if (record->head.errorClass == kErrClassScanctlTransfer) {
        r.transfer = false;
        r.closeRequest = false;
        checkQueueErrCodeKvrtwainOpration(&record->head.errorCode, &r.returnCode, &r.conditionCode, &r.messageId);
    } else {
        r = MapQueuedError(record->head.errorClass, record->head.errorCode, getDsType() == DS_TYPE_ISIS, false);
        if (r.transfer && record->pixels) return TWRC_SUCCESS;
    }
    if (r.closeRequest) SetScanctlCloseRequest(true);
    if (r.messageId)
        displayErrMsg(static_cast<int>(record->head.errorClass), static_cast<int>(record->head.errorCode),
                      static_cast<int>(record->head.errorLocation), r.messageId);
    TW_UINT16 rc = r.returnCode;
    // A status mapped to "transfer" has no image behind it: the transfer
    // ends as cancelled instead of reading pixels that do not exist.
    if (rc == TWRC_SUCCESS && !record->pixels) rc = TWRC_CANCEL;
    setConditionCode(static_cast<short>(r.conditionCode));
    if (m_ScanEngine) m_ScanEngine->ReleaseImageData(record);
    return rc;
}

TW_UINT16 CTWAINDS_Vondra::checkQueueErrCodeForAssistImage(_VD_ASSISTIMAGEIP* record) {
    if (!record) {
        setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    if (!IsErrorRecord(record->head.kind)) return TWRC_SUCCESS;
    QueuedErrorResult r{};
    if (record->head.errorClass == kErrClassScanctlTransfer) {
        uint32_t unused = 0;
        checkQueueErrCodeKvrtwainOpration(&record->head.errorCode, &r.returnCode, &r.conditionCode, &unused);
    } else {
        r = MapQueuedError(record->head.errorClass, record->head.errorCode, getDsType() == DS_TYPE_ISIS, true);
        if (r.transfer && record->pixels) return TWRC_SUCCESS;
    }
    if (r.closeRequest) SetScanctlCloseRequest(true);
    TW_UINT16 rc = r.returnCode;
    if (rc == TWRC_SUCCESS && !record->pixels) rc = TWRC_CANCEL;
    setConditionCode(static_cast<short>(r.conditionCode));
    if (m_ScanEngine) m_ScanEngine->ReleaseAssistImageData(record);
    return rc;
}

// ---- the engine's release and fail services ----

int CScanEngine::ReleaseImageData(_VD_IMAGEDATAVIP* record) {
    if (!record || !LockList(outputListLock, true)) return 1;
    const int failed = FreePipelineBuffer(record->pixels);
    plat::ReleaseMutex(outputListLock);
    return failed;
}

int CScanEngine::ReleaseAssistImageData(_VD_ASSISTIMAGEIP* record) {
    if (!record || !LockList(outputListLock, false)) return 1;
    const int failed = FreePipelineBuffer(record->pixels);
    plat::ReleaseMutex(outputListLock);
    return failed;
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
