// The export frame: device session, library mutexes, last-error exports and
// the library-wide setters.
#include "modelsupport/tamorcap/frame/Session.h"

#include <cstring>
#include <new>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "modelsupport/tamorcap/transport/StiScanFunc.h"
#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

namespace tamorcap {
namespace {

// The longest wait for a library mutex. The holder is another thread's
// device command, whose own time-out is at most 120 s; a wait that lasts
// longer means the holder is stuck and the export reports 268.
constexpr DWORD kMutexWaitMs = 300000;

plat::HANDLE g_scMutex = nullptr;
plat::HANDLE g_xferMutex = nullptr;

// The saved sense of SC_GetLastError kinds 1 and 2.
BYTE g_savedSenseByte = 0;
WORD g_savedAscWord = 0;

// The sense of the command that made the last SC_Initialize fail (its
// scanner object is gone with it): what SC_GetLastError gives for no handle,
// so that the open's message tells what the device answered.
BYTE g_openFailSenseByte = 0;
WORD g_openFailAscWord = 0;

ScDeviceRecord g_deviceRecord{};
LibrarySettings g_settings;

// Position numbers of the session's trace events.
enum : DWORD {
    kPosCreateFailed = 1,
    kPosOpenFailed = 2,
    kPosDeviceOpenFailed = 3,
    kPosResetFailed = 4,
    kPosInquiryFailed = 5,
    kPosTestUnitReadyFailed = 6,
};

ScError WaitOn(plat::HANDLE mutex) {
    if (mutex == nullptr) {
        return sc::kInUse;
    }
    const DWORD r = plat::WaitForSingleObject(mutex, kMutexWaitMs);
    return (r == plat::WAIT_OBJECT_0 || r == plat::WAIT_ABANDONED) ? sc::kOk : sc::kInUse;
}

ScError CreateOne(plat::HANDLE* mutex) {
    if (*mutex != nullptr) {
        TraceCallEvent(&g_EvtTrace, sc::kInUse, kTraceModuleExports, 900);
        return sc::kInUse;
    }
    *mutex = plat::CreateMutex(nullptr, plat::FALSE, nullptr);
    if (*mutex == nullptr) {
        TraceCallEvent(&g_EvtTrace, plat::GetLastError(), kTraceModuleExports, 901);
        return sc::kInUse;
    }
    return sc::kOk;
}

void CloseOne(plat::HANDLE* mutex) {
    if (*mutex != nullptr) {
        plat::CloseHandle(*mutex);
        *mutex = nullptr;
    }
}

void Fail(WORD* error, ScError code, DWORD position) {
    if (error != nullptr) {
        *error = code;
    }
    TraceCallEvent(&g_EvtTrace, code, kTraceModuleExports, position);
}

CScanner* AsScanner(SC_HANDLE h) { return static_cast<CScanFunc*>(h); }

}  // namespace

LibrarySettings& Settings() { return g_settings; }
ScDeviceRecord& DeviceRecordCopy() { return g_deviceRecord; }

ScError WaitScMutex() { return WaitOn(g_scMutex); }
void ReleaseScMutex() {
    if (g_scMutex != nullptr) {
        plat::ReleaseMutex(g_scMutex);
    }
}
void CloseScMutex() { CloseOne(&g_scMutex); }
ScError WaitXferMutex() { return WaitOn(g_xferMutex); }
void ReleaseXferMutex() {
    if (g_xferMutex != nullptr) {
        plat::ReleaseMutex(g_xferMutex);
    }
}
void CloseXferMutex() { CloseOne(&g_xferMutex); }
ScError CreateScMutex() { return CreateOne(&g_scMutex); }
ScError CreateXferMutex() {
    if (g_xferMutex != nullptr) {
        return sc::kInUse;
    }
    return CreateOne(&g_xferMutex);
}

bool InitializeSession(CScanFunc* object, WORD hostAdapter, WORD target, WORD lun, const ScDeviceRecord& record,
                       int resetFirst, WORD* error) {
    if (object->Open(record.useWia != 0 ? 1 : 0) != 0) {
        Fail(error, GetScErrorOfLastCommand(object), kPosOpenFailed);
        return false;
    }
    if (record.useStillImage != 0) {
        const int opened = object->OpenStiDevice(0, &record);
        if (opened != 1) {
            // 0xFFFE (held by another program) and 0xFFFC (no driver) are
            // passed on; any other failure reports the last command's code,
            // never 0.
            ScError code = static_cast<ScError>(opened);
            if (opened == 0) {
                code = GetScErrorOfLastCommand(object);
                if (code == sc::kOk) {
                    code = sc::kCommunication;
                }
            }
            Fail(error, code, kPosDeviceOpenFailed);
            return false;
        }
    } else {
        object->SetAddress(static_cast<BYTE>(hostAdapter), static_cast<BYTE>(target), static_cast<BYTE>(lun));
    }
    if (resetFirst != 0 && !object->ResetDevice()) {
        Fail(error, GetScErrorOfLastCommand(object), kPosResetFailed);
        return false;
    }
    BYTE inquiry[96];
    if (!object->Inquiry(0, 0, sizeof inquiry, inquiry)) {
        Fail(error, GetScErrorOfLastCommand(object), kPosInquiryFailed);
        return false;
    }
    bool ready = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        BOOL unitReady = 0;
        if (object->TestUnitReady(&unitReady)) {
            ready = true;
            break;
        }
        if (error != nullptr) {
            *error = GetScErrorOfLastCommand(object);
        }
        if (object->Transport() != nullptr) {
            object->Transport()->Sleep(500);
        }
    }
    if (!ready) {
        TraceCallEvent(&g_EvtTrace, error != nullptr ? *error : 0, kTraceModuleExports, kPosTestUnitReadyFailed);
        return false;
    }
    CreateScMutex();
    CreateXferMutex();
    return true;
}

}  // namespace tamorcap

using namespace tamorcap;

SC_HANDLE SC_Initialize(WORD hostAdapter, WORD target, WORD lun, const ScDeviceRecord* record, int resetFirst,
                        WORD* error) {
    if (error != nullptr) {
        *error = 0;
    }
    if (record == nullptr) {
        Fail(error, sc::kCommunication, kPosCreateFailed);
        return nullptr;
    }
    // The still-image and WIA connections use COM on Windows; this platform
    // reaches them without it, so there is nothing to start or end.
    std::memcpy(&g_deviceRecord, record, sizeof g_deviceRecord);

    CScanFunc* object = nullptr;
    if (record->useStillImage != 0) {
        object = new (std::nothrow) CStiScanFunc();
    } else {
        object = new (std::nothrow) CScanFunc();
    }
    if (object == nullptr) {
        Fail(error, sc::kNoMemory, kPosCreateFailed);
        return nullptr;
    }
    g_openFailSenseByte = 0;
    g_openFailAscWord = 0;
    if (!InitializeSession(object, hostAdapter, target, lun, *record, resetFirst, error)) {
        g_openFailSenseByte = object->LastSenseByte();
        g_openFailAscWord = object->LastAscWord();
        delete object;
        return nullptr;
    }
    return object;
}

WORD SC_Terminate(SC_HANDLE h) {
    // A session that ends mid-scan leaves no reader, no temporary files and
    // no buffered side.
    FreeScanBuffers();
    TempBuffer().FreeAll();
    CloseXferMutex();
    CloseScMutex();
    delete static_cast<CScanFunc*>(h);
    return 0;
}

namespace {
// The sense kind and word of a sense byte and word, as kind 0 gives them.
void GiveSense(BYTE b, WORD ascWord, WORD* key, WORD* word) {
    const bool whole = (b >= 0x11 && b <= 0x14) || b == 0x80;
    if (key != nullptr) {
        *key = whole ? b : static_cast<WORD>(b & 0x0F);
    }
    if (word != nullptr) {
        *word = ascWord;
    }
}
}  // namespace

WORD SC_GetLastError(SC_HANDLE h, WORD* key, WORD* word, int kind) {
    if (h == nullptr) {
        // No session: kind 0 gives the sense that made the last open fail.
        if (kind == 0) {
            GiveSense(g_openFailSenseByte, g_openFailAscWord, key, word);
        }
        return sc::kCommunication;
    }
    CScanner* s = AsScanner(h);
    switch (kind) {
    case 1:
        s->LastSense(&g_savedSenseByte, &g_savedAscWord);
        break;
    case 2:
        s->SetLastSense(g_savedSenseByte, g_savedAscWord);
        break;
    case 3:
        s->SetLastSense(key != nullptr ? static_cast<BYTE>(*key) : 0, word != nullptr ? *word : 0);
        break;
    default: {
        BYTE senseByte = 0;
        WORD ascWord = 0;
        s->LastSense(&senseByte, &ascWord);
        GiveSense(senseByte, ascWord, key, word);
        break;
    }
    }
    return 1;
}

WORD SC_ResetLastError(SC_HANDLE h) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    AsScanner(h)->SetLastSense(0, 0);
    return 1;
}

WORD SC_GetScannerScannerCaps(int, int) { return 0; }
WORD SC_TestUnitReadyBrenta(SC_HANDLE) { return 0; }
void SC_SetWasteReadMode(SC_HANDLE, WORD mode) { g_settings.wasteReadMode = mode; }

void SC_SaveLoggingInfo(const char* fileName, int level) {
    FileTraceConfigure(&g_FileTrace, fileName, static_cast<WORD>(level));
}

void SC_SaveLoggingInfoEvt(int level) { g_EvtTrace.level = static_cast<WORD>(level); }

void SC_SetReadReverse(SC_HANDLE, int flag) { g_settings.readReverse = flag; }
void SC_SetEachSide(SC_HANDLE, int flag) { g_settings.eachSide = flag; }
void SC_SetJpegType(SC_HANDLE, int type) { g_settings.jpegType = static_cast<BYTE>(type); }

WORD SC_SetHwRotation(SC_HANDLE, int flag) {
    WaitScMutex();
    g_settings.hwRotation = (flag & 0xFF) != 0 ? 1 : 0;
    ReleaseScMutex();
    return 0;
}

WORD SC_CheckDLLVersion(WORD* major, WORD* minor) {
    if (major != nullptr) {
        *major = 1;
    }
    if (minor != nullptr) {
        *minor = 1;
    }
    return 0;
}

WORD SC_SetColorXferOrder(int order) {
    g_settings.colorXferOrder = order;
    return 1;
}

int SC_GetColorXferOrder() { return g_settings.colorXferOrder; }
WORD SC_SetupImageLibPtr(int, int) { return 1; }

WORD SC_UpdateObjPosTimeout(int timeout) {
    g_settings.objPosTimeout = timeout;
    return 1;
}

int SC_GetConnectedIF(SC_HANDLE) { return g_settings.connectionKind; }

WORD SC_SetReadPixelType(SC_HANDLE, WORD type) {
    g_settings.readPixelType = type;
    return 0;
}
