// Device status escapes, version and administrator checks, small queries.
#include "vazazu/scanctl/params/SystemChecks.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"

#include "platform/base/SystemInfo.h"
#include "platform/base/Time.h"

// Holds the ready-check switch and the per-sheet counters, and wraps small device, system and slot
// queries. The status queries share StatusByte, which fetches one byte through an escape, and each
// caller picks its own value for a failed one. The slot queries combine fields of a record with
// model flags and the paper source.
WORD ReadyCheckOff = 0;
WORD CacheErrorMode = 0;
WORD SheetFrontImages = 0;
WORD SheetImageCount2 = 0;
WORD SheetImageCount3 = 0;

namespace {

constexpr WORD kEscapeStatus800 = 0x800;
constexpr WORD kEscapeDeviceStatus = 0x28A0;
constexpr WORD kEscapeResetSheet = 1;

// One status byte through an escape; false when the escape fails.
bool StatusByte(WORD code, BYTE* out) {
    // The block announces a length of 1, so `out` needs room for one byte only.
    EscapeDataBlock block{1, out};
    return supportlib::SC_Escape(code, &block, DeviceHandle) == 0;
}

}  // namespace

int IsDeviceReady() {
    // The open device is tested before the switch, so turning the check off never makes a closed
    // device look ready.
    if (DeviceHandle == nullptr) return 0;
    if (ReadyCheckOff != 0) return 1;
    return supportlib::SC_TestUnitReadyBrenta(DeviceHandle) == 0 ? 1 : 0;
}

// A 0 can be the device's own answer or a failed escape; the caller cannot tell them apart.
BYTE GetDeviceEscape800() {
    BYTE status = 0;
    return StatusByte(kEscapeStatus800, &status) ? status : 0;
}

// The device is asked at least once, even with maxTries 0, and there is no pause after the last
// try. The defaults give 90 queries with 89 pauses, 178 seconds of waiting. A final 2 means it was
// still busy.
BYTE WaitDeviceStatusEscape(DWORD intervalMs, int maxTries) {
    BYTE status = 0;
    for (int tries = 1;; ++tries) {
        status = 0;
        if (!StatusByte(kEscapeDeviceStatus, &status)) return 255;
        if (status != 2 || tries >= maxTries) return status;
        plat::Sleep(intervalMs);
    }
}

void ResetPageCountersAndNotify() {
    // The counters are cleared even without an open device; only the library's reset needs the
    // handle.
    SheetFrontImages = SheetImageCount2 = SheetImageCount3 = 0;
    if (DeviceHandle) supportlib::SC_Escape(kEscapeResetSheet, nullptr, DeviceHandle);
}

int GetSupportLibraryVersion(char* buffer, DWORD size) {
    // Shared libraries here carry no version resource: the answer for a file
    // without one. The version the library reports at open is
    // SupportLibraryVersion.
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
}

// 5.0 fails, 5.1 and 6.0 pass; the minor number matters only for major 5.
bool IsOsVersionAtLeast(DWORD major, DWORD minor) { return major > 5 || (major == 5 && minor > 0); }

bool IsOsVersionAtLeast() {
    const plat::OsVersion v = plat::GetOsVersion();
    return IsOsVersionAtLeast(v.major, v.minor);
}

int IsUserAdmin() { return plat::IsProcessAdministrator() ? 1 : 0; }
int IsUserAdminByAccessCheck() { return plat::IsProcessAdministrator() ? 1 : 0; }

// True for every CacheErrorMode except 1, the initial 0 included.
bool IsOptionOff() { return CacheErrorMode != 1; }

bool HasExtCap80000008(const ImageSlotParam& slot) {
    if (!IsModelCapabilityBit(0x80000008)) return false;
    return IsAdfSource() && slot.StapleDetection != 0;
}

bool IsCarrierSheetLabelModel() {
    const WORD c = WorkingParam.ImageComposition;
    // The size-detection kind is taken from the working record and must be exactly 4; a
    // composition of 5-7 is excluded.
    return model::ModelKind() == 12 && IsAdfSource() && GetAutoSizeSkewKind(WorkingParam) == 4 &&
           (c <= 4 || c == 8);
}

WORD GetFeedAlertMode(const ImageSlotParam& slot) {
    if (slot.PaperSupply != 0) return 0;
    WORD setting = slot.DoubleFeed;
    // The device's setting stands in only for a DoubleFeed of 0, and then has to pass the same 1-4
    // test.
    if (setting == 0 && ScanState().UseDeviceDoubleFeed) setting = ScanState().DeviceDoubleFeed;
    if (setting < 1 || setting > 4) return 0;
    // This option bit is tested first, so it gives 1 whatever the slot's FeedAlert holds.
    if (ScanState().MultifeedOptionBits & 2) return 1;
    if (slot.OutErrorMsg && (model::ModelFlags330() & 0x80000)) return slot.FeedAlert;
    return 0;
}
