// The SC_* exports whose work belongs to the scan sequence, image geometry
// and the escape interface. This build has their frames only: a null handle
// gives 267 as for every export, anything else sc::kNotSupported, without
// touching the device.
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/command/ScError.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"

namespace {
WORD Pending(SC_HANDLE h) { return h == nullptr ? sc::kCommunication : sc::kNotSupported; }
}  // namespace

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
WORD SC_Scan(SC_HANDLE h, WORD, int, int, const BYTE*) { return Pending(h); }
WORD SC_Escape(WORD, void*, SC_HANDLE) { return sc::kUnknownEscape; }
WORD SC_SetCancelXfer(SC_HANDLE h) { return h == nullptr ? sc::kCommunication : 1; }


WORD SC_GetReadInfo2(SC_HANDLE h, DWORD*, DWORD*, int) { return Pending(h); }
WORD SC_GetReadInfoAfter2(SC_HANDLE h, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, int, WORD*) {
    return Pending(h);
}

