// Calls on the support library's scanner object. The class is the one
// definition that the support libraries and this source share; only its
// operations are called here, never its construction.
#include "vazazu/scanctl/core/ScannerObjectCalls.h"

#include "vazazu/scanctl/binding/SupportBinding.h"

#include "modelsupport/tamorcap/scanner/ScanFunc.h"

// The object's dynamic type lives in the support library, whose type
// information this module does not link: the calls are left out of the
// sanitizer's dynamic-type check.
#define SCANCTL_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

namespace {
CScanFunc* ScannerObject() { return IsSupportDllBound() ? static_cast<CScanFunc*>(DeviceHandle) : nullptr; }
}  // namespace

SCANCTL_NO_VPTR_CHECK int ResetDeviceCounters(DWORD pad, DWORD brake, DWORD separator, DWORD inkBits, DWORD pick, DWORD commit) {
    CScanFunc* s = ScannerObject();
    if (s == nullptr) return 0;
    return s->ReadWriteEEPROMBlock(pad != 0, brake != 0, separator != 0, inkBits, pick != 0, commit != 0) ? 1 : 0;
}

SCANCTL_NO_VPTR_CHECK int ReadDeviceCountBlock(void* out, WORD length) {
    CScanFunc* s = ScannerObject();
    if (s == nullptr || out == nullptr) return 0;
    return s->ReadCount(out, length) ? 1 : 0;
}

SCANCTL_NO_VPTR_CHECK int PanelDisableOnDevice(DWORD value) {
    CScanFunc* s = ScannerObject();
    if (s == nullptr) return 0;
    return s->SwPanelDisable(static_cast<int>(value), 1) ? 1 : 0;
}

SCANCTL_NO_VPTR_CHECK int ReadDeviceFlagBit(int* flag) {
    CScanFunc* s = ScannerObject();
    if (s == nullptr) return 0;
    BOOL value = 0;
    if (!s->ReadEEPROM(&value)) return 0;
    if (flag) *flag = value != 0 ? 1 : 0;
    return 1;
}

SCANCTL_NO_VPTR_CHECK int WriteDeviceFlagBit(int flag) {
    CScanFunc* s = ScannerObject();
    if (s == nullptr) return 0;
    return s->WriteEEPROM(flag != 0 ? 1 : 0, 0) ? 1 : 0;
}

SCANCTL_NO_VPTR_CHECK int ReadDeviceSettingMemory(void* out, WORD length) {
    CScanFunc* s = ScannerObject();
    if (s == nullptr || out == nullptr) return 0;
    return s->ReadEEPROM2(out, length) ? 1 : 0;
}
