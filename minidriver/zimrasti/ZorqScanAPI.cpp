/*
 * Carries out the scanner commands for one port, with a named mutex shared between processes
 * around each command sequence. Methods that talk to the device lock the mutex, run one or more
 * ExecuteCommand calls, unlock, and return the result that decides the outcome. InitializeDevice
 * fills the inquiry and pageF0 buffers; ApplyStartupModes tests pageF0, so it belongs after it.
 * The setters only store values and send nothing. Button and paper polling keeps its state in
 * buttonCheckMode and paperState from one GetDeviceEvent call to the next.
 */
#include "minidriver/zimrasti/ZorqScanAPI.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Security.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <cstring>
#include <new>
#include <string>

namespace zimrasti {
namespace {

// The result points into the caller's string and is null when there is no backslash, so it must be
// tested before it is added to a std::string.
const char* LastComponent(const char* port) {
    const char* slash = std::strrchr(port, '\\');
    return slash ? slash + 1 : nullptr;
}

}  // namespace

// The caller owns the object put in *out. S_OK means only that the allocation worked: if the mutex
// could not be created, the object is still handed out and LockDeviceMutex then returns kNotReady.
HRESULT CreateScanAPI(const char* portName, HANDLE device, DWORD* lastError, CZorqScanAPI** out) {
    *out = new (std::nothrow) CZorqScanAPI(portName, device, lastError);
    return *out ? plat::S_OK : plat::E_OUTOFMEMORY;
}

CZorqScanAPI::CZorqScanAPI(const char* port, HANDLE dev, DWORD* error) : device(dev), lastError(error) {
    if (port) plat::CopyTruncated(portName, sizeof portName, port);
    converter.firm.SetDeviceHandle(dev);
    const char* component = LastComponent(portName);
    // The name depends on the port alone, so processes driving the same port meet on one mutex:
    // \\.\Usbscan0 gives Global\PUsbscan0. The Global prefix makes the name common to all
    // sessions.
    const std::string name = std::string("Global\\P") + (component ? component : "");
    plat::SECURITY_DESCRIPTOR sd{};
    plat::InitializeSecurityDescriptor(&sd, plat::SECURITY_DESCRIPTOR_REVISION);
    plat::SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
    plat::SECURITY_ATTRIBUTES sa{sizeof sa, &sd, TRUE};
    deviceMutex = plat::CreateMutex(&sa, FALSE, name.c_str());
    // A constructor has no result to return, so a failure shows only here and in the null
    // deviceMutex.
    if (!deviceMutex && lastError) *lastError = plat::GetLastError();
}

CZorqScanAPI::~CZorqScanAPI() {
    if (deviceMutex) {
        // Closing the handle does not give up ownership, so the release comes first. If this
        // thread does not hold the mutex, the release fails without effect.
        plat::ReleaseMutex(deviceMutex);
        plat::CloseHandle(deviceMutex);
    }
}

// Waits up to mutexWaitMs for the device. Each S_OK must be matched by one UnlockDeviceMutex on
// the same thread, since a mutex can be released only by its owner.
HRESULT CZorqScanAPI::LockDeviceMutex() {
    if (!deviceMutex) return kNotReady;
    const DWORD w = plat::WaitForSingleObject(deviceMutex, mutexWaitMs);
    // An abandoned wait also grants ownership: the previous owner's thread ended without
    // releasing. Treating it as a failure would leave the mutex held with nobody to unlock it.
    if (w == plat::WAIT_OBJECT_0 || w == plat::WAIT_ABANDONED) return plat::S_OK;
    if (w == plat::WAIT_TIMEOUT) {
        // A timeout stores the full HRESULT value, whereas a failed wait below stores the plain
        // Win32 code.
        if (lastError) *lastError = static_cast<DWORD>(kLockViolation);
        return kLockViolation;
    }
    if (w == plat::WAIT_FAILED) {
        const DWORD e = plat::GetLastError();
        if (lastError) *lastError = e;
        return plat::HRESULT_FROM_WIN32(e);
    }
    return plat::E_FAIL;
}

HRESULT CZorqScanAPI::UnlockDeviceMutex() {
    if (!deviceMutex) return kNotReady;
    return plat::ReleaseMutex(deviceMutex) ? plat::S_OK : plat::E_FAIL;
}

// Repeats the member initialisers of the class, so the two must change together. With
// feederOptions at 2, bit 4 is clear and TwoSidedFeeder is false.
void CZorqScanAPI::ResetScanState() {
    scanning = feederMode = transfer = 0;
    feederOptions = 2;
    xRes = yRes = 150;
    area[0] = area[1] = 0;
    area[2] = 4134;
    area[3] = 5827;
    dataType = 2;
    optionValue = 2;
    contrast = brightness = 0;
}

// The caller holds the mutex. The pause also follows the last failure, so 3 tries at 100 ms spend
// 300 ms sleeping before the error is returned; zero tries give E_FAIL.
HRESULT CZorqScanAPI::TestUnitReadyTries(int tries, DWORD pauseMs, bool pauseAfterSuccess) {
    HRESULT hr = plat::E_FAIL;
    for (int i = 0; i < tries; ++i) {
        hr = ExecuteCommand(kTestUnitReady, nullptr, 0, nullptr, 0, nullptr);
        if (hr == plat::S_OK) {
            if (pauseAfterSuccess && pauseMs) plat::Sleep(pauseMs);
            break;
        }
        if (pauseMs) plat::Sleep(pauseMs);
    }
    return hr;
}

HRESULT CZorqScanAPI::InitializeDevice() {
    ResetScanState();
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    HRESULT hr = InitDevice(converter);
    // A device that refuses even its LED command (no firmware runs) cannot scan.
    if (hr == 1) hr = plat::E_FAIL;
    if (hr == plat::S_OK) hr = OpenCalibrationArea(converter);
    if (hr == plat::S_OK) {
        hr = TestUnitReadyTries(3, 100, true);
        if (hr == plat::S_OK) {
            hr = ExecuteCommand(kInquiry, inquiry, sizeof inquiry, nullptr, 0, nullptr);
            if (hr == plat::S_OK) hr = ExecuteCommand(kInquiryPageF0, pageF0, sizeof pageF0, nullptr, 0, nullptr);
        }
        // The result is dropped on purpose of keeping hr, which still tells how the inquiries
        // went.
        ExecuteCommand(kTestUnitReady, nullptr, 0, nullptr, 0, nullptr);
    }
    UnlockDeviceMutex();
    // State 0 means no empty feeder has been seen yet, so paper already loaded at start raises no
    // event.
    paperState = 0;
    return hr;
}

// The record must have room for 14 int32_t values followed by 25 WCHARs. It is written only after
// both inquiries succeed, so on an error the caller's data is unchanged.
HRESULT CZorqScanAPI::GetDeviceSettings(void* record) {
    if (!record) return plat::E_INVALIDARG;
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    HRESULT hr = ExecuteCommand(kInquiry, inquiry, sizeof inquiry, nullptr, 0, nullptr);
    if (hr == plat::S_OK) hr = ExecuteCommand(kInquiryPageF0, pageF0, sizeof pageF0, nullptr, 0, nullptr);
    UnlockDeviceMutex();
    if (hr != plat::S_OK) return hr;
    struct Settings {
        int32_t values[14];
        WCHAR firmware[25];
    };
    auto* s = static_cast<Settings*>(record);
    const int32_t v[14] = {4134, 5827, 600, 600, 180000, 4134, 5827, 18, 2, 50, 1, 0, 0, 0};
    std::memcpy(s->values, v, sizeof v);
    std::memset(s->firmware, 0, sizeof s->firmware);
    // The low five bits are the SCSI peripheral device type, and 6 is a scanner. Bytes 32 to 35
    // are the product revision, widened one by one; the cleared array supplies the terminator.
    // Other types get the fixed text 1.0.
    if ((inquiry[0] & 0x1F) == 6) {
        for (int i = 0; i < 4; ++i) s->firmware[i] = inquiry[32 + i];
    } else {
        s->firmware[0] = '1';
        s->firmware[1] = '.';
        s->firmware[2] = '0';
    }
    return plat::S_OK;
}

// Copies 23 values, so r must point to at least 92 bytes.
HRESULT CZorqScanAPI::GetValueRanges(int32_t* r) {
    if (!r) return plat::E_INVALIDARG;
    const int32_t v[] = {0, -128, 127, 0, 1, -128, 127, 0, 1, 1, 255, 128, 1, 75, 600, 150, 1, 75, 600, 150, 1, 0xFFFF, 180000};
    std::memcpy(r, v, sizeof v);
    return plat::S_OK;
}

HRESULT CZorqScanAPI::GetBedSize(int32_t* width, int32_t* height) {
    if (width) *width = 4134;
    if (height) *height = 5827;
    return plat::S_OK;
}

// Polls once for a button or paper event; 0 in *code means none. If a device command fails, *code
// is left as it was.
HRESULT CZorqScanAPI::GetDeviceEvent(int32_t* code) {
    // The initial mode 2 makes the first call read the settings. A configured value of 2 or more
    // is read again on each call and polls nothing meanwhile.
    if (buttonCheckMode >= 2) {
        const std::string tuning = TuningFilePath(converter.firm.modelId);
        buttonCheckMode = static_cast<int32_t>(plat::GetPrivateProfileInt("CheckButton", "Mode", 100, tuning.c_str()));
        sleepGetStatusTime =
            static_cast<int32_t>(plat::GetPrivateProfileInt("CheckButton", "SleepGetStatusTime", 0, tuning.c_str()));
        // 100 is the default passed above, so it stands for a missing key. Polling is then on,
        // unless the second file says otherwise for models other than kModelPirnoA. That file
        // swaps the section and key names.
        if (buttonCheckMode == 100) {
            buttonCheckMode = 1;
            if (converter.firm.modelId != kModelPirnoA) {
                const std::string qel = plat::JoinPath(SystemDirectory(), "qelMiniDrv.ini");
                buttonCheckMode = static_cast<int32_t>(plat::GetPrivateProfileInt("Mode", "CheckButton", 1, qel.c_str()));
            }
        }
    }
    if (buttonCheckMode != 1) {
        if (code) *code = 0;
        return plat::S_OK;
    }
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    HRESULT hr = plat::E_FAIL;
    for (int i = 0; i < 3; ++i) {
        hr = ExecuteCommand(kTestUnitReady, nullptr, 0, nullptr, 0, nullptr);
        if (hr == plat::S_OK) break;
        plat::Sleep(100);
    }
    if (hr == plat::S_OK) {
        uint8_t s[8] = {};
        hr = ExecuteCommand(kGetHwStatus, s, sizeof s, nullptr, 0, nullptr);
        if (hr == plat::S_OK) {
            int32_t c = 0;
            const bool noPaper = s[3] & 0x80;
            const int function = s[5] & 0x0F;
            if (s[4] & 0x01) {
                c = 100;
            } else if (s[4] & 0x04) {
                c = (function >= 1 && function <= 9) ? 1000 + function : 0;
            } else if (!noPaper && function != 0) {
                // Only the change from empty to loaded counts. A poll with s[3] = 0x80 sets state
                // 2; the next with s[3] = 0 and s[5] = 3 gives 1000 and sets state 1; a third,
                // unchanged, gives 0. While function is 0 the state stays 2, so the event waits.
                if (paperState == 2) c = 1000;
                paperState = 1;
            } else if (noPaper) {
                paperState = 2;
            }
            if (code) *code = c;
        }
    }
    UnlockDeviceMutex();
    return hr;
}

HRESULT CZorqScanAPI::UnsupportedQuery() { return plat::E_NOTIMPL; }

HRESULT CZorqScanAPI::ReadScanData(int, uint8_t*, uint32_t, uint32_t*) {
    // The scan path of this face is never used: the model library drives
    // scans through SCSI escapes.
    return plat::E_NOTIMPL;
}

HRESULT CZorqScanAPI::SetDataType(int32_t type) {
    dataType = type;
    return plat::S_OK;
}
HRESULT CZorqScanAPI::SetResolution(int32_t x, int32_t y) {
    xRes = x;
    yRes = y;
    return plat::S_OK;
}
HRESULT CZorqScanAPI::SetSelectionArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    area[0] = x;
    area[1] = y;
    area[2] = width;
    // A zero height selects a default length computed from yRes, so SetResolution must come first:
    // at 300 it is 300 * 5827 / 1000 = 1748. The 64-bit product avoids overflow for large yRes.
    area[3] = height ? height : static_cast<int32_t>(static_cast<int64_t>(yRes) * 5827 / 1000);
    return plat::S_OK;
}
HRESULT CZorqScanAPI::SetContrast(int32_t value) {
    contrast = value;
    return plat::S_OK;
}
HRESULT CZorqScanAPI::SetOptionValue(int32_t value) {
    optionValue = value;
    return plat::S_OK;
}
HRESULT CZorqScanAPI::ResetDevice() { return plat::S_OK; }
HRESULT CZorqScanAPI::UnsupportedSetting(int32_t) { return plat::E_NOTIMPL; }

HRESULT CZorqScanAPI::EndScan() {
    HRESULT hr = LockDeviceMutex();
    if (hr != plat::S_OK) return hr;
    scanning = 0;
    UnlockDeviceMutex();
    return hr;
}

HRESULT CZorqScanAPI::StartScan() { return plat::E_NOTIMPL; }

HRESULT CZorqScanAPI::CheckOnline() {
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    HRESULT hr = TestUnitReadyTries(3, 100, true);
    // An open handle is enough to count as online, even if the unit did not become ready; the
    // error survives only for a null or invalid handle.
    if (hr != plat::S_OK && device && device != plat::INVALID_HANDLE_VALUE) hr = plat::S_OK;
    UnlockDeviceMutex();
    return hr;
}

HRESULT CZorqScanAPI::RunDiagnostic() {
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    HRESULT hr = TestUnitReadyTries(3, 0, false);
    if (hr == plat::S_OK) {
        hr = ExecuteCommand(kReserveUnit, nullptr, 0, nullptr, 0, nullptr);
        if (hr == plat::S_OK) {
            hr = ExecuteCommand(kTestUnitReady, nullptr, 0, nullptr, 0, nullptr);
            plat::Sleep(500);
            // Runs whatever the test above returned, because the reservation succeeded and must be
            // given back. Its own result is ignored.
            ExecuteCommand(kReleaseUnit, nullptr, 0, nullptr, 0, nullptr);
        }
    }
    UnlockDeviceMutex();
    return hr;
}

HRESULT CZorqScanAPI::CheckPaperPresent() {
    if (TwoSidedFeeder() && transfer) return plat::S_OK;
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    uint8_t s[8] = {};
    HRESULT hr = ExecuteCommand(kGetHwStatus, s, sizeof s, nullptr, 0, nullptr);
    if (hr == plat::S_OK && (s[3] & 0x80)) hr = WIA_ERROR_PAPER_EMPTY;
    UnlockDeviceMutex();
    return hr;
}

HRESULT CZorqScanAPI::PrepareFeeder() { return plat::S_OK; }

HRESULT CZorqScanAPI::FeedPage() {
    if (TwoSidedFeeder() && transfer) return plat::S_OK;
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    HRESULT hr = ExecuteCommand(kObjectPositionLoad, nullptr, 0, nullptr, 0, nullptr);
    UnlockDeviceMutex();
    if (hr != plat::S_OK) {
        // The command's HRESULT does not name the paper fault, so the device code in *lastError is
        // used: 5012 becomes WIA_ERROR_PAPER_JAM. Other codes, or a null lastError, keep hr.
        const DWORD e = lastError ? *lastError : 0;
        if (e == 5000 || e == 5014) hr = WIA_ERROR_PAPER_EMPTY;
        else if (e == 5011 || e == 5013) hr = WIA_ERROR_PAPER_PROBLEM;
        else if (e == 5012) hr = WIA_ERROR_PAPER_JAM;
        // With transfer cleared, the early return for two-sided feeding no longer applies, and the
        // next call asks the device again.
        scanning = transfer = 0;
    }
    return hr;
}

HRESULT CZorqScanAPI::EjectPage() { return plat::S_OK; }

HRESULT CZorqScanAPI::CheckPaperProblem() {
    if (TwoSidedFeeder() && transfer) return plat::S_OK;
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    uint8_t s[8] = {};
    HRESULT hr = ExecuteCommand(kGetHwStatus, s, sizeof s, nullptr, 0, nullptr);
    if (hr == plat::S_OK && (s[3] & 0x20)) hr = WIA_ERROR_PAPER_PROBLEM;
    UnlockDeviceMutex();
    return hr;
}

HRESULT CZorqScanAPI::PassThrough(DWORD function, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) {
    const uint32_t kind = function == 2 ? kPassThroughOut : function == 1 ? kPassThroughIn : kPassThroughNone;
    if (HRESULT hr = LockDeviceMutex(); hr != plat::S_OK) return hr;
    uint32_t count = actual ? *actual : 0;
    const HRESULT hr = ExecuteCommand(kind, in, inSize, out, outSize, &count);
    // A refused request leaves the caller's count untouched; other results, failures included,
    // store the count.
    if (actual && hr != plat::E_INVALIDARG) *actual = count;
    UnlockDeviceMutex();
    return hr;
}

// Best effort: even a failed lock returns S_OK.
HRESULT CZorqScanAPI::ApplyStartupModes() {
    if (LockDeviceMutex() != plat::S_OK) return plat::S_OK;
    // Bit 3 of this byte decides: 0x42 has it clear, so the command is skipped, as it is while
    // pageF0 is still all zeros.
    if (pageF0[32] & 0x08) ExecuteCommand(kVendorC1, nullptr, 0, nullptr, 0, nullptr);
    uint8_t zero = 0;
    ExecuteCommand(kModeSelect39, nullptr, 0, &zero, 1, nullptr);
    ExecuteCommand(kModeSelect3C, nullptr, 0, &zero, 1, nullptr);
    UnlockDeviceMutex();
    return plat::S_OK;
}

}  // namespace zimrasti
