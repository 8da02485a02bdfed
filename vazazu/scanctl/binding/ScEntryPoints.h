// The entry points of the per-model support library that scanctl binds by
// name: the 78 SC_* entries (ScEntryTable, in the order in which they are
// resolved) and the 15 CAP_* entries, and one forwarding call per entry.
//
// scanctl never links the support library: every call goes through the
// pointer resolved from the loaded library. The forwarders live in
// namespace supportlib and keep the export's name and arguments:
//   supportlib::SC_TestUnitReady(DeviceHandle)
// A forwarder whose entry is not bound does not call anything; it answers
// 267 (no device) where the entry returns a status word, null for a pointer,
// 0 for other values.
#pragma once

#include <type_traits>
#include <utility>

#include "modelsupport/tamorcap/caps/CapExports.h"
#include "modelsupport/tamorcap/frame/ScExports.h"


// X-list of the SC_* entries in table order.
#define SCANCTL_SC_ENTRIES(X)                                                                                     \
    X(SC_Initialize) X(SC_Terminate) X(SC_ResetDevice) X(SC_GetScannerScannerCaps) X(SC_ComputeImageInfo)         \
    X(SC_ComputeImageInfo2) X(SC_Lock) X(SC_Unlock) X(SC_SetWindow) X(SC_SetWindow_SWParam) X(SC_ObjectPosition)  \
    X(SC_SendDitherPattern) X(SC_SendGammaPattern) X(SC_GetReadInfo) X(SC_GetReadInfoAfter) X(SC_BeginScan)       \
    X(SC_ReadImage) X(SC_ReadImageHandle) X(SC_EndScan) X(SC_ReadPaperSize) X(SC_Scan) X(SC_GetLastError)         \
    X(SC_ResetLastError) X(SC_SetEndorser) X(SC_SendEndorserPattern) X(SC_CheckPaperJam) X(SC_TestUnitReady)      \
    X(SC_TestUnitReadyBrenta) X(SC_SetWasteReadMode) X(SC_SaveLoggingInfo) X(SC_SaveLoggingInfoEvt)               \
    X(SC_SendOverScanSize) X(SC_ModeSelectAutoSizeDetect) X(SC_ModeSelectPrePick) X(SC_ModeSelectAutoDeskew)      \
    X(SC_ModeSelectJobSeparation) X(SC_GetMemorySize) X(SC_CheckIPC3) X(SC_SupportEndoCounterType)                \
    X(SC_GetHardwareStatus) X(SC_GetHardwareStatus2) X(SC_GetHardwareStatus3) X(SC_GetButtonStatus)               \
    X(SC_SetReadReverse) X(SC_SetEachSide) X(SC_SetJpegType) X(SC_ModeSelectPageGuideColor)                       \
    X(SC_ModeSelectDoubleFeed) X(SC_ModeSelectDropOutColor) X(SC_ModeSelectBufferRead) X(SC_ModeSelectLampTimer)  \
    X(SC_ModeSelectDataStatistic) X(SC_ModeSelectSleepMode) X(SC_SetHwRotation) X(SC_ModeSelectInterlaceRead)     \
    X(SC_ModeSelectDrvFuncConfirm) X(SC_ModeSelectPowerControl) X(SC_SendPowerControl) X(SC_CheckDLLVersion)      \
    X(SC_SetFirstReadDate) X(SC_Escape) X(SC_ScannerControl) X(SC_ScannerControl2) X(SC_CertifyControlF2)         \
    X(SC_SetColorXferOrder) X(SC_SetCancelXfer) X(SC_SetupImageLibPtr) X(SC_UpdateObjPosTimeout)                  \
    X(SC_InitializeScannerTable) X(SC_GetColorXferOrder) X(SC_HardwareCheck) X(SC_GetReadInfo2)                   \
    X(SC_GetReadInfoAfter2) X(SC_GetConnectedIF) X(SC_SetReadPixelType) X(SC_SendLUT)                             \
    X(SC_ModeSelectSynchronousEjection) X(SC_ModeSelectHighQualityPrint)

// X-list of the CAP_* entries in resolution order.
#define SCANCTL_CAP_ENTRIES(X)                                                                                    \
    X(CAP_DispatchCapability) X(CAP_GetSettingData) X(CAP_SetUpdatingData) X(CAP_InitCapability)                  \
    X(CAP_GetScannerTablePtr) X(CAP_CheckItemExist) X(CAP_GetLimitationMode) X(CAP_CheckSetCaps)                  \
    X(CAP_AdjustResolutionList) X(CAP_GetResolutionRange) X(CAP_GetCurrentResolution) X(CAP_GetResolutionList)    \
    X(CAP_Escape) X(CAP_ResetAll) X(CAP_CapsOperation)

// Row indexes: kEntry_SC_Initialize ... and kEntry_CAP_DispatchCapability ...
#define SCANCTL_ENTRY_INDEX(name) kEntry_##name,
enum ScEntryIndex : int { SCANCTL_SC_ENTRIES(SCANCTL_ENTRY_INDEX) kScEntryCount };
enum CapEntryIndex : int { SCANCTL_CAP_ENTRIES(SCANCTL_ENTRY_INDEX) kCapEntryCount };
#undef SCANCTL_ENTRY_INDEX
static_assert(kScEntryCount == 78);
static_assert(kCapEntryCount == 15);

// An entry point as the module layer hands it out.
using EntryProc = void (*)();

// One row of an entry table: the export's name and the resolved pointer
// (null while no library is bound).
struct ScEntryRow {
    const char* name;
    EntryProc proc;
};

// The names in table order, as data.
#define SCANCTL_ENTRY_NAME(name) #name,
inline constexpr const char* kScEntryNames[kScEntryCount] = {SCANCTL_SC_ENTRIES(SCANCTL_ENTRY_NAME)};
inline constexpr const char* kCapEntryNames[kCapEntryCount] = {SCANCTL_CAP_ENTRIES(SCANCTL_ENTRY_NAME)};
#undef SCANCTL_ENTRY_NAME

// The SC_* table: 78 rows followed by a row whose name is null.
extern ScEntryRow ScEntryTable[kScEntryCount + 1];
// The CAP_* pointers, in the order of kCapEntryNames.
extern EntryProc CapEntryPoints[kCapEntryCount];

namespace supportlib {

// What a forwarder answers when its entry is not bound.
template <typename R>
R UnboundEntryResult() {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else if constexpr (std::is_same_v<R, WORD>) {
        return static_cast<WORD>(267);
    } else {
        return R{};
    }
}

template <typename Fn, typename... A>
auto CallEntry(EntryProc proc, A&&... args) {
    using R = std::invoke_result_t<Fn, A...>;
    if (proc == nullptr) {
        return UnboundEntryResult<R>();
    }
    return reinterpret_cast<Fn>(proc)(std::forward<A>(args)...);
}

#define SCANCTL_SC_FORWARDER(name)                                                              \
    template <typename... A>                                                                    \
    inline auto name(A&&... args) {                                                             \
        return CallEntry<decltype(&::name)>(ScEntryTable[kEntry_##name].proc, std::forward<A>(args)...); \
    }
#define SCANCTL_CAP_FORWARDER(name)                                                             \
    template <typename... A>                                                                    \
    inline auto name(A&&... args) {                                                             \
        return CallEntry<decltype(&::name)>(CapEntryPoints[kEntry_##name], std::forward<A>(args)...); \
    }
SCANCTL_SC_ENTRIES(SCANCTL_SC_FORWARDER)
SCANCTL_CAP_ENTRIES(SCANCTL_CAP_FORWARDER)
#undef SCANCTL_SC_FORWARDER
#undef SCANCTL_CAP_FORWARDER

}  // namespace supportlib
