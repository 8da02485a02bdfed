// The error-recovery guide's notices as this source sends them, and the
// after-page checks that feed them. The records are built and sent by the
// errorguide library; nothing is sent while no relay window runs.
#include "vazazu/scanctl/core/ErrorGuideNotices.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "tools/errorguide/ErrorGuide.h"

#include "platform/base/Time.h"

#include <algorithm>
#include <cstring>
#include <mutex>

int16_t PanelDoubleFeedState = -1;
int16_t RamCachePanelDoubleFeedState = -1;

int16_t& CurrentPanelDoubleFeedState() {
    return GetCacheMode() == 2 ? RamCachePanelDoubleFeedState : PanelDoubleFeedState;
}

namespace {

struct GuardedJobCounters {
    std::mutex lock;
    ErrorGuideJobCounters counters;
};
GuardedJobCounters& JobCounters() {
    static GuardedJobCounters guarded;
    return guarded;
}

}  // namespace

ErrorGuideJobCounters ErrorGuideJob() {
    GuardedJobCounters& g = JobCounters();
    std::lock_guard<std::mutex> hold(g.lock);
    return g.counters;
}

void SetErrorGuideJob(const ErrorGuideJobCounters& counters) {
    GuardedJobCounters& g = JobCounters();
    std::lock_guard<std::mutex> hold(g.lock);
    g.counters = counters;
}

void CountErrorGuidePages(int delta) {
    GuardedJobCounters& g = JobCounters();
    std::lock_guard<std::mutex> hold(g.lock);
    g.counters.pagesRead = static_cast<DWORD>(static_cast<int64_t>(g.counters.pagesRead) + delta);
}

DeviceInfoValues& DeviceInfo() {
    static DeviceInfoValues values;
    return values;
}

namespace {

constexpr WORD kErrorGuideNoticesEscapeReadSettingsMemory = 0x0C;
constexpr TW_UINT16 kCapMultifeedErrorMode = 0x8111;
constexpr WORD kBusyAtPanel = 309;
constexpr WORD kPaperJamCount = 271;
constexpr WORD kNoPaper = 273;

void PutU32(BYTE* at, DWORD v) { std::memcpy(at, &v, sizeof v); }

// The product name in bytes 0-15, NUL-terminated.
void PutProductName(BYTE* record) {
    std::memset(record, 0, 16);
    const std::string name = ErrorGuideProductName();
    std::memcpy(record, name.data(), std::min<size_t>(name.size(), 15));
}

bool ErrorGuideNoticesDeviceOpen() { return DeviceHandle != nullptr && IsSupportDllBound(); }

// Device errors found by the checks: 1 to 270 and the other codes alike go
// through the device-error report.
void ShowCheckError(WORD code) {
    ShowDeviceError(code, nullptr, ScanState().CurrentErrorKind, ScanState().EndOfBatch, WorkingParam.OutErrorMsg);
}

}  // namespace

std::string ErrorGuideProductName() {
    // The source's identity holds the data source's name for this source
    // ("Dummy") and the vendor word before the model, which would leave every
    // model the same 15 characters.
    char name[80] = {};
    FormatDeviceName(ScannerInfo.ScannerID, name, 1);
    if (name[0]) return name;
    const char* own = reinterpret_cast<const char*>(SourceIdentity.ProductName);
    return std::string(own, strnlen(own, sizeof SourceIdentity.ProductName));
}

int ReadDeviceInfoBlock() {
    if (!ErrorGuideNoticesDeviceOpen()) return 267;
    const bool form323 = (CurrentModelRecord.MaintenanceFlags & 0x4000) != 0;
    BYTE memory[323] = {};
    EscapeDataBlock block{form323 ? 323u : 256u, memory};
    const WORD rc = supportlib::SC_Escape(kErrorGuideNoticesEscapeReadSettingsMemory, &block, DeviceHandle);
    if (rc != 0) return rc;
    DeviceInfoValues& v = DeviceInfo();
    v = DeviceInfoValues{};
    v.deviceValue = (DWORD{memory[112]} << 16) | (DWORD{memory[113]} << 8) | memory[114];
    if ((CurrentModelRecord.MaintenanceFlags & (0x2000 | 0x200)) != 0) v.derivedStatus = memory[223];
    if (CurrentModelRecord.FamilyCode == 8009) {
        v.modelCodeBytes[0] = memory[255];
        v.modelCodeBytes[1] = memory[258];
        v.modelCodeBytes[2] = memory[256];
    }
    return 0;
}

void NotifyErrorGuide(const void* record) {
    if (!errorguide::IsRelayRunning()) return;
    BYTE r[errorguide::kRecordSize] = {};
    if (record) std::memcpy(r, record, sizeof r);
    PutProductName(r);
    PutU32(r + 16, NetworkFlag ? 1 : 0);
    r[20] |= 0x80;
    PutU32(r + 24, DeviceInfo().deviceValue);
    errorguide::SendNoticeRecord(r);
}

namespace {

// The application's thread and the read-ahead's both send job-state forms.
// The relay takes the forms in the order their sends reach it, so the count
// is read, the form built and the form sent under one lock: a form with an
// older count can never overtake one with a newer count. The counters keep
// their own lock, so counting a page does not wait for a send.
std::mutex& JobStateSendLock() {
    static std::mutex lock;
    return lock;
}

// The form of `kind` with *value, or with the running count of pages read
// when value is null.
void SendJobState(WORD kind, const DWORD* value) {
    std::lock_guard<std::mutex> order(JobStateSendLock());
    BYTE form[errorguide::kJobStateSize] = {};
    PutProductName(form);
    PutU32(form + 16, errorguide::kJobStateTag);
    PutU32(form + 20, kind);
    {
        GuardedJobCounters& g = JobCounters();
        std::lock_guard<std::mutex> hold(g.lock);
        ErrorGuideJobCounters& job = g.counters;
        const DWORD v = value ? *value : job.pagesRead;
        switch (kind) {
        case 1:
            job = ErrorGuideJobCounters{};
            job.jobActive = 1;
            break;
        case 2:
            if (!job.jobActive) return;
            job.pagesReported = v;
            PutU32(form + 24, v);
            break;
        case 4:
            if (!job.jobActive) return;
            job = ErrorGuideJobCounters{};
            break;
        case 8:
            if (!job.jobActive) return;
            PutU32(form + 24, v);
            break;
        case 3: case 5: case 6: case 7:
            PutU32(form + 24, v);
            break;
        default:
            return;
        }
    }
    PutU32(form + 28, WorkingParam.PaperSupply);
    errorguide::SendJobStateForm(form);
}

}  // namespace

void NotifyErrorGuideJobState(WORD kind, DWORD value) { SendJobState(kind, &value); }

void NotifyErrorGuideJobState(WORD kind) { SendJobState(kind, nullptr); }

void NotifyPanelNotice(WORD kind) {
    if (!ErrorGuideNoticesDeviceOpen()) return;
    BYTE notice = 0;
    if (kind == 1) {
        notice = 0x55;
    } else if (kind == 2) {
        notice = 0x56;
    } else {
        switch (GetEffectiveDoubleFeed()) {
        case 2: case 5: notice = 0x55; break;
        case 3: case 4: case 6: case 7: notice = 0x56; break;
        default: return;
        }
    }
    BYTE r[errorguide::kRecordSize] = {};
    PutProductName(r);
    const WORD code = 0x8003;
    std::memcpy(r + 20, &code, sizeof code);
    r[22] = 7;
    r[23] = notice;
    PutU32(r + 24, DeviceInfo().deviceValue);
    NotifyErrorGuide(r);
}

void CountGuidePage() {
    if (!IsAdfSource()) return;
    CountErrorGuidePages(1);
    ReportGuidePage();
}

void ReportGuidePage() {
    if (IsAdfSource() && IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(2);
}

WORD CheckPaperStatusForGuide() {
    const ErrorGuideJobCounters before = ErrorGuideJob();
    if (before.pagesRead == before.pagesReported || TransferStopRequested) return 0;
    WORD code = 0;
    WORD value = 0;
    if ((CurrentModelRecord.CapabilityWord1 & 0x20000000) != 0) {
        code = WaitPaperStatus(&value);
        if (code == 0 && value != 0 && ModuleSettings().InformMFOccurred == 0) code = 10;
        if (code == kPaperJamCount) {
            // The pages of the jam are not counted: the count goes back to
            // the one last reported.
            GuardedJobCounters& g = JobCounters();
            std::lock_guard<std::mutex> hold(g.lock);
            g.counters.pagesRead = g.counters.pagesReported;
        } else if (code != 0 && code != kNoPaper) {
            ShowCheckError(code);
        }
    }
    if (IsModelCapabilityBit(0x80000002)) {
        // The count as the form is sent, not as read here: the other thread
        // may count or report a page in between.
        if (code == 0 || code == 8 || code == kNoPaper) NotifyErrorGuideJobState(2);
        if (value != 0) NotifyErrorGuideJobState(8);  // sent only while a job is active
    }
    return code;
}

WORD CheckOperationPanelState() {
    int16_t& state = CurrentPanelDoubleFeedState();
    if (state != -1 || TransferStopRequested || !ErrorGuideNoticesDeviceOpen()) return 0;
    if ((CurrentModelRecord.CapabilityWord2 & 0x4000000) == 0) return 0;
    DWORD mode = 0;
    supportlib::CAP_GetSettingData(kCapMultifeedErrorMode, &mode);
    if ((mode & 0xFFFF) != 1) return 0;

    WORD code = 0;
    const WORD doubleFeed = GetEffectiveDoubleFeed();
    if (doubleFeed >= 2 && doubleFeed <= 4 && (CurrentModelRecord.CapabilityWord1 & 0x20000000) != 0) {
        const ScanWaitBounds& bounds = ScanBounds();
        for (DWORD tries = 0; tries < bounds.paperStatusTries; ++tries) {
            code = supportlib::SC_ScannerControl2(DeviceHandle, 1, 9, 0);
            if (code != kBusyAtPanel) break;
            plat::Sleep(bounds.paperStatusSleepMs);
        }
        if (code != 0 && code != kPaperJamCount && code != kNoPaper) ShowCheckError(code);
    }
    BYTE status[10] = {};
    const WORD rc = supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status);
    if (rc != 0 || (status[6] & 0x01) == 0) return rc != 0 ? rc : code;
    const BYTE letter = status[7];
    WORD kind = 0;
    if (letter == 'U' || (letter == 'X' && IsModelCapabilityBit(0x80000031)))
        kind = 2;
    else if (letter == 'V')
        kind = 3;
    const WORD setting = WorkingParam.DoubleFeed;
    state = kind != 0 && (setting == kind || setting == 4) ? 1 : 0;
    return code;
}
