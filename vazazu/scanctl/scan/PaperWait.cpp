// Paper and readiness waits and the end of a device scan.
#include "vazazu/scanctl/scan/PaperWait.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/PatternFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/Time.h"
#include "platform/ui/MessagePump.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

BYTE LastDropoutPattern[4096] = {};

namespace {

constexpr WORD kPaperWaitNotReady = 309;
constexpr WORD kPaperWaitRetry = 4;

const ScannerTableEntry& PaperWaitM() { return CurrentModelRecord; }
bool PaperWaitReportsPaperStatus() { return (PaperWaitM().CapabilityWord1 & 0x20000000) != 0; }
bool UnlockAfterStop() { return (PaperWaitM().CapabilityWord1 & 0x2000) != 0; }
bool PaperWaitHasEndErrorFlag() { return (PaperWaitM().CapabilityWord1 & 0x20) != 0; }
bool ReadsStatusAroundScan() { return (PaperWaitM().DoubleFeedFamily & 0x200) != 0; }
bool Own38() { return IsModelCapabilityBit(0x80000038); }
bool RamCache() { return GetCacheMode() == 2; }

WORD PaperWaitReport(WORD code, WORD kind) {
    return ShowDeviceError(code, nullptr, kind, ScanState().EndOfBatch, FrontSideStore.param.OutErrorMsg);
}
int LastAnswer() { return ErrorReportMemory().lastAnswer; }

bool ReadStatus(BYTE (&status)[10]) {
    std::memset(status, 0, sizeof status);
    return supportlib::SC_GetHardwareStatus(DeviceHandle, 10, status) == 0;
}

// Remembers paper left in the feeder after a scan.
void NotePaperLeft() {
    if (IsCarrierSheetMode1(WorkingParam)) return;
    if (ReadsStatusAroundScan() && FrontSideStore.param.DoubleFeed != 192) {
        BYTE s[10];
        if (ReadStatus(s) && (s[6] & 1)) ScanState().PaperPresent = 1;
    }
}

// Keeps Enter and Escape on the scan dialog's Cancel: pumps the messages and
// says whether the read was asked to stop.
bool PumpAndCheckCancel() {
    plat::PumpWaitingMessages();
    return IsScanCancelRequested() || (g_ScanDialog && g_ScanDialog->Cancelled);
}

}  // namespace

int IsModelOptionBit(int index) {
    const WORD options = PaperWaitM().CompressionCaps;  // the option byte
    switch (index) {
    case 1: return (options & 1) ? 1 : 0;
    case 3: return (options & 2) ? 1 : 0;
    case 4: return (options & 4) ? 1 : 0;
    case 5: return (options & 0x78) ? 1 : 0;
    default: return 0;
    }
}

WORD CheckPaperBeforeRead() {
    if (RamCache()) return 0;
    ScanState().PaperPresent = 0;
    BYTE s[10];
    if (!IsCarrierSheetMode1(WorkingParam) && ReadsStatusAroundScan() && FrontSideStore.param.DoubleFeed != 192)
        ReadStatus(s);
    if (!IsAdfSource()) ReadStatus(s);
    DWORD zero = 0;
    return supportlib::SC_Escape(0x1308, &zero, DeviceHandle);
}

WORD EndDeviceScan(int final, int force) {
    ScanStateWords& w = ScanState();
    if (RamCache() && !force) return 0;
    w.PaperPresent = 0;
    if (final) w.PendingBackSide = 0;
    NotePaperLeft();
    if (!Own38() && !IsAdfSource()) {
        BYTE s[10];
        ReadStatus(s);
    }
    WORD result = 0;
    if (RamCache() || !w.MultiPageScan) {
        result = supportlib::SC_EndScan(DeviceHandle, final);
        if (!final) {
            if (result == 10) {
                PaperWaitReport(10, w.CurrentErrorKind);
                if (LastAnswer() == kPaperWaitRetry) result = 0x8004;
            } else if (result == 271 || result == 342) {
                const WORD kind = w.CurrentErrorKind;
                PaperWaitReport(271, 2);
                w.CurrentErrorKind = kind;
                if (LastAnswer() == kPaperWaitRetry) result = 0x8004;
            } else if (result != 0) {
                PaperWaitReport(result, w.CurrentErrorKind);
            }
        }
    }
    PaperWaitReport(result, w.CurrentErrorKind);  // codes shown once stay silent
    TransferPhase = 3;
    if (!w.PendingBackSide) {
        if (FrontSideStore.param.CheckPaperJam) {
            for (;;) {
                const WORD r = supportlib::SC_CheckPaperJam(DeviceHandle);
                if (r == 0 || r == 8) break;
                PaperWaitReport(r, 2);
                if (LastAnswer() != kPaperWaitRetry) {
                    result = r;
                    break;
                }
                PaperWaitReport(0xFFFF, 0);
            }
        }
        if (UnlockAfterStop()) {
            WORD kept = 0xFFFF;
            for (;;) {
                if (IsAdfSource() || (FrontSideStore.param.ImageComposition == 2 && FrontSideStore.param.XResolution > 150))
                    ;
                else
                    plat::Sleep(Own38() ? 1 : 1000);
                WORD r = supportlib::SC_Unlock(DeviceHandle, w.CancelFlag ? 1 : final);
                if (w.PaperPresent && (r == 0 || r == 8)) r = 10;
                if (r == 0 || r == 8 || r == kept) {
                    result = r == 8 ? result : r;
                    break;
                }
                kept = r;
                PaperWaitReport(r, (PaperWaitHasEndErrorFlag() && w.CurrentErrorKind != 1) ? 2 : w.CurrentErrorKind);
                if (Own38()) supportlib::SC_Unlock(DeviceHandle, 1);
                if (LastAnswer() != kPaperWaitRetry) {
                    result = r;
                    break;
                }
                PaperWaitReport(0xFFFF, 0);
            }
        }
    }
    w.PageRead = 0;
    if (!RamCache()) PaperWaitReport(0xFFFF, 0);
    return result;
}

WORD EndScanIfActive() {
    ScanStateWords& w = ScanState();
    if (GetImagesPerSheet() == 0 && w.ScanEnded && !w.MultiPageScan) return 0;
    w.PendingBackSide = 0;
    w.SheetFlags = 0;
    w.MultiPageScan = 0;
    w.ScanEnded = 1;
    return EndDeviceScan(1, 0);
}

WORD WaitPaperStatus(WORD* kind) {
    WORD k = 0;
    WORD status = 0;
    if (PaperWaitReportsPaperStatus()) {
        for (DWORD i = 0; i < ScanBounds().paperStatusTries; ++i) {
            status = supportlib::SC_ScannerControl2(DeviceHandle, 1, 9, 0);
            if (status != kPaperWaitNotReady) break;
            plat::Sleep(ScanBounds().paperStatusSleepMs);
        }
    }
    WORD setting = FrontSideStore.param.DoubleFeed;
    if (setting == 0 && ScanState().UseDeviceDoubleFeed) setting = ScanState().DeviceDoubleFeed;
    const bool extended = setting >= 5 && setting <= 7;
    if (!(extended && !(ScanState().ExtendedSensor && (PaperWaitM().DoubleFeedFamily & 0x400))) && setting != 0 &&
        IsAdfSource()) {
        if (status == 10) {
            status = 0;
            k = 3;
        }
        if (extended || GetSlotOption80Value(FrontSideStore.param) == 1) {
            BYTE s[10];
            const WORD r = supportlib::SC_GetHardwareStatus(DeviceHandle, 10, s);
            if (r != 0) {
                if (status == 0 || status == 273) status = r;
            } else if (s[6] & 1) {
                k = s[7] == 'U' ? 1 : s[7] == 'V' ? 2 : 3;
            }
        }
    }
    if (kind) *kind = k;
    return status;
}

int PollDeviceReady() {
    if (g_NetworkConnection) supportlib::SC_CertifyControlF2(DeviceHandle, 1, 0);
    plat::Sleep(10);
    return supportlib::SC_ScannerControl2(DeviceHandle, 1, 5, 0) == kPaperWaitNotReady ? 0 : 1;
}

WORD WaitDeviceReadyByEscape() {
    if (!DeviceHandle) return 1;
    if (!Own38()) return 0;
    BYTE one = 1;
    supportlib::SC_Escape(0x2AA0, &one, DeviceHandle);
    BYTE ready = 255;
    if (supportlib::SC_Escape(0x28A0, &ready, DeviceHandle) != 0) ready = 255;
    if (ready == 1) return 0;
    CprogressDlg dlg;
    dlg.StepLimit = IsAdfSource() ? 1800 : 3600;
    const int r = dlg.DoModal();
    if (r == 0) ScanState().InternalErrorCode = 18;
    return static_cast<WORD>(r);
}

WORD WaitDeviceReady() {
    const DWORD readiness = PaperWaitM().ControlFlags;
    if (readiness & 0x40) return WaitDeviceReadyByEscape();
    if (IsAdfSource() && (readiness & 3)) {
        if (supportlib::SC_HardwareCheck(DeviceHandle, 1) == 272) {
            PaperWaitReport(272, ScanState().CurrentErrorKind);
            return 3;
        }
    }
    if (supportlib::SC_ScannerControl2(DeviceHandle, 1, 5, 0) == 0) return 0;
    CprogressDlg dlg;
    dlg.StepLimit = IsAdfSource() ? 1800 : 3600;
    int result;
    if (CapabilityValues().Indicators) {
        result = dlg.DoModal();
    } else {
        result = -1;
        for (DWORD tick = 1; result < 0; ++tick) {
            plat::Sleep(ScanBounds().readyTickMs);
            plat::PumpWaitingMessages();
            if (IsScanCancelRequested()) result = 1;
            else if (PollDeviceReady()) result = 0;
            else if (tick > dlg.StepLimit) result = g_NetworkConnection ? 2 : 1;
        }
    }
    const bool xferCancel = (readiness & 0x80) != 0;
    if (result == 1) {
        ScanState().InternalErrorCode = 9;
        if (xferCancel) supportlib::SC_ScannerControl2(DeviceHandle, 1, 4, 0);
    } else if (result == 2 && g_NetworkConnection) {
        if (xferCancel) supportlib::SC_ScannerControl2(DeviceHandle, 1, 4, 0);
        if (FrontSideStore.param.OutErrorMsg) ShowErrorMessageBox(CapabilityValues().Indicators ? 4469 : 4468, nullptr);
    }
    return static_cast<WORD>(result);
}

int WaitPaperWithStatus(WORD* status, void* device) {
    BYTE s[10];
    WORD r = supportlib::SC_GetHardwareStatus(device, 10, s);
    if (r != 0) {
        *status = r;
        return 0;
    }
    if (!(s[4] & 2) || !(PaperWaitM().CapabilityWord3 & 0x800)) return 1;
    r = supportlib::SC_ScannerControl(device, 1, "\x0C");
    if (r != 0) {
        *status = r;
        return 0;
    }
    if ((r = supportlib::SC_GetHardwareStatus(device, 10, s)) != 0) {
        *status = r;
        return 0;
    }
    // The scanner waits for paper: bounded, and a cancel ends it at once.
    const ULONGLONG end = plat::GetTickCount64() + ScanBounds().paperWaitMs;
    while (s[3] & 0x80) {
        if (s[6] & 2) {
            ScanState().PaperPresent = 1;
            return 1;
        }
        for (int round = 0; round < 100; ++round) {
            if (PumpAndCheckCancel()) {
                *status = 9;
                ErrorReportMemory().lastAnswer = 2;
                return 0;
            }
            if (plat::GetTickCount64() >= end) {
                *status = 273;
                return 0;
            }
            plat::Sleep(ScanBounds().paperPollMs);
        }
        if ((r = supportlib::SC_GetHardwareStatus(device, 10, s)) != 0) {
            *status = r;
            return 0;
        }
    }
    return 1;
}

WORD ObjectPositionWithCheck(void* device, int position) {
    if ((PaperWaitM().CapabilityWord1 & 0x8000000) && position != 0) {
        WORD status = 0;
        if (!WaitPaperWithStatus(&status, device)) return status;
    }
    return supportlib::SC_ObjectPosition(device, position);
}

WORD ObjectPositionWithCheck() { return DeviceHandle ? ObjectPositionWithCheck(DeviceHandle, 1) : 267; }

const char* CustomDropoutPatternName(WORD index) { return index < 3 ? LutNames().names[index] : ""; }

WORD SendDropoutPattern(WORD index, int checkOnly) {
    if (index >= 3) return 5;
    // The LUT text file: 4096 table values (the size) of 256 levels (the kind).
    WORD size = 0, kind = 0;
    void* handle = nullptr;
    if (LoadPatternFile(CustomDropoutPatternName(index), &size, &kind, &handle) != 0) return 5;
    const std::vector<BYTE> pattern = TakePatternBlock(handle, size);
    if (checkOnly) return 0;
    std::vector<BYTE> block(10 + sizeof LastDropoutPattern, 0);
    block[0] = (PaperWaitM().DropoutFlags & 0x2000) ? static_cast<BYTE>(index) : 0;
    block[4] = static_cast<BYTE>(size);
    block[5] = static_cast<BYTE>(size >> 8);
    block[6] = static_cast<BYTE>(kind);
    block[7] = static_cast<BYTE>(kind >> 8);
    const size_t bytes = std::min(pattern.size(), sizeof LastDropoutPattern);
    std::memcpy(block.data() + 10, pattern.data(), bytes);
    std::memcpy(LastDropoutPattern, pattern.data(), bytes);
    return supportlib::SC_Escape(0x1300, block.data(), DeviceHandle);
}
