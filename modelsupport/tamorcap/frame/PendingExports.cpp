// The SC_* exports whose work belongs to the scan sequence, model
// identification, image geometry, device settings and the escape interface.
// This build has their frames only: a null handle gives 267 as for every
// export, anything else sc::kNotSupported (or 0 for the exports that return
// a value), without touching the device. SC_InitializeScannerTable keeps the
// one effect the session needs: the model entry becomes the current model.
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/command/ScError.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"

namespace {
WORD Pending(SC_HANDLE h) { return h == nullptr ? sc::kCommunication : sc::kNotSupported; }
}  // namespace

WORD SC_ResetDevice(SC_HANDLE h) { return Pending(h); }
// The geometry frames read none of their records, so null records are harmless.
WORD SC_ComputeImageInfo(WORD, WORD, WORD, WORD, DWORD, DWORD, const void*, void*, const int*) {
    return sc::kNotSupported;
}
WORD SC_ComputeImageInfo2(WORD, WORD, WORD, WORD, DWORD, DWORD, DWORD, int, const void*, void*, const int*) {
    return sc::kNotSupported;
}
WORD SC_Lock(SC_HANDLE h) { return Pending(h); }
WORD SC_Unlock(SC_HANDLE h, int) { return Pending(h); }
WORD SC_SetWindow(SC_HANDLE h, int, const void*, int, int) { return Pending(h); }
WORD SC_SetWindow_SWParam(SC_HANDLE h, WORD, const void*, const void*, int) { return Pending(h); }
WORD SC_ObjectPosition(SC_HANDLE h, int) { return Pending(h); }
WORD SC_SendDitherPattern(SC_HANDLE h, int, int, const void*) { return Pending(h); }
WORD SC_SendGammaPattern(SC_HANDLE h, int, int, const void*) { return Pending(h); }
WORD SC_GetReadInfo(SC_HANDLE h, DWORD*, DWORD*) { return Pending(h); }
WORD SC_GetReadInfoAfter(SC_HANDLE h, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*) { return Pending(h); }
WORD SC_BeginScan(SC_HANDLE h, WORD, int, int) { return Pending(h); }
WORD SC_ReadImage(SC_HANDLE h, DWORD, void*, DWORD* delivered, int* flag) {
    if (delivered != nullptr) {
        *delivered = 0;
    }
    if (flag != nullptr) {
        *flag = 0;
    }
    return Pending(h);
}
WORD SC_ReadImageHandle(SC_HANDLE h, DWORD, void*, DWORD* out) {
    if (out != nullptr) {
        *out = 0;
    }
    return Pending(h);
}
WORD SC_EndScan(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ReadPaperSize(SC_HANDLE h, DWORD*, DWORD*, DWORD*, int) { return Pending(h); }
WORD SC_Scan(SC_HANDLE h, WORD, int, int, const BYTE*) { return Pending(h); }
WORD SC_SetEndorser(SC_HANDLE h, const void*) { return Pending(h); }
WORD SC_SendEndorserPattern(SC_HANDLE h, int, int, const void*) { return Pending(h); }
WORD SC_CheckPaperJam(SC_HANDLE h) { return Pending(h); }
WORD SC_SendOverScanSize(SC_HANDLE h, int, int, int, int, int) { return Pending(h); }
WORD SC_ModeSelectAutoSizeDetect(SC_HANDLE h, int, int, int, int, int, int, int, int, int, int, int, int) {
    return Pending(h);
}
WORD SC_ModeSelectPrePick(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectAutoDeskew(SC_HANDLE h, int, int, int, int, int, int, int, int) { return Pending(h); }
WORD SC_ModeSelectJobSeparation(SC_HANDLE h, int) { return Pending(h); }
DWORD SC_GetMemorySize(SC_HANDLE) { return 0; }
DWORD SC_CheckIPC3(SC_HANDLE) { return 0; }
DWORD SC_SupportEndoCounterType(SC_HANDLE) { return 0; }
WORD SC_GetHardwareStatus(SC_HANDLE h, int, void*) { return Pending(h); }
WORD SC_GetHardwareStatus2(SC_HANDLE h, int, void*) { return Pending(h); }
WORD SC_GetHardwareStatus3(SC_HANDLE h, int, void*) { return Pending(h); }
WORD SC_GetButtonStatus(SC_HANDLE h, int, void*) { return Pending(h); }
WORD SC_ModeSelectPageGuideColor(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectDoubleFeed(SC_HANDLE h, int, int, int) { return Pending(h); }
WORD SC_ModeSelectDropOutColor(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectBufferRead(SC_HANDLE h, int, int, int, int) { return Pending(h); }
WORD SC_ModeSelectLampTimer(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectDataStatistic(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectSleepMode(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectInterlaceRead(SC_HANDLE h, int, int) { return Pending(h); }
WORD SC_ModeSelectDrvFuncConfirm(SC_HANDLE h, int) { return Pending(h); }
WORD SC_ModeSelectPowerControl(SC_HANDLE h, int) { return Pending(h); }
WORD SC_SendPowerControl(SC_HANDLE h, int) { return Pending(h); }
WORD SC_SetFirstReadDate(SC_HANDLE h, const void*, int) { return Pending(h); }
WORD SC_Escape(WORD, void*, SC_HANDLE) { return sc::kUnknownEscape; }
WORD SC_ScannerControl(SC_HANDLE h, int, void*) { return Pending(h); }
WORD SC_ScannerControl2(SC_HANDLE h, int, void*, int) { return Pending(h); }
WORD SC_CertifyControlF2(SC_HANDLE h, int, int) { return Pending(h); }
WORD SC_SetCancelXfer(SC_HANDLE h) { return h == nullptr ? sc::kCommunication : 1; }

WORD SC_InitializeScannerTable(SC_HANDLE h, int, const ScannerTableEntry* entry) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    tamorcap::SetCurrentModel(entry);
    return 1;
}

WORD SC_HardwareCheck(SC_HANDLE h, int) { return Pending(h); }
WORD SC_GetReadInfo2(SC_HANDLE h, DWORD*, DWORD*, int) { return Pending(h); }
WORD SC_GetReadInfoAfter2(SC_HANDLE h, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, int, WORD*) {
    return Pending(h);
}
WORD SC_SendLUT(SC_HANDLE h, int, const void*, BYTE) { return Pending(h); }
WORD SC_ModeSelectSynchronousEjection(SC_HANDLE h, int, int, int) { return Pending(h); }
WORD SC_ModeSelectHighQualityPrint(SC_HANDLE h, int, int, int, int) { return Pending(h); }

// Least form of the unit test: up to ten TEST UNIT READY tries, 500 ms
// apart. 0 when the unit answered ready, 14 when no try succeeded, 267 for a
// null handle.
WORD SC_TestUnitReady(SC_HANDLE h) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    auto* scanner = static_cast<CScanFunc*>(h);
    for (int attempt = 0; attempt < 10; ++attempt) {
        BOOL ready = 0;
        if (scanner->TestUnitReady(&ready)) {
            return sc::kOk;
        }
        if (attempt < 9 && scanner->Transport() != nullptr) {
            scanner->Transport()->Sleep(500);
        }
    }
    return sc::kNotReady;
}
