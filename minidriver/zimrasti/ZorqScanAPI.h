// The device command API of the mini driver: one object per device, owning
// the per-device mutex that serialises every device command of all
// processes, the SCSI command converter (and through it the firmware
// command object) and the button and status settings.
#pragma once

#include "minidriver/zimrasti/ScsiConverter.h"

#include <cstdint>

namespace zimrasti {

inline constexpr HRESULT kNotReady = static_cast<HRESULT>(0x80070015u);
inline constexpr HRESULT kLockViolation = static_cast<HRESULT>(0x80070021u);
inline constexpr HRESULT kNoSenseFailure = static_cast<HRESULT>(0x00041B59);
inline constexpr HRESULT WIA_ERROR_PAPER_JAM = static_cast<HRESULT>(0x80210002u);
inline constexpr HRESULT WIA_ERROR_PAPER_EMPTY = static_cast<HRESULT>(0x80210003u);
inline constexpr HRESULT WIA_ERROR_PAPER_PROBLEM = static_cast<HRESULT>(0x80210004u);

// Command kinds of ExecuteCommand.
enum DeviceCommandKind : uint32_t {
    kTestUnitReady = 0,
    kInquiry = 1,
    kInquiryPageF0 = 2,
    kReserveUnit = 5,
    kReleaseUnit = 6,
    kObjectPositionLoad = 7,
    kReadSecondSide = 11,
    kRead = 10,
    kGetHwStatus = 21,
    kModeSelect39 = 32,
    kModeSelect3C = 34,
    kVendorC1 = 35,
    kPassThroughOut = 37,
    kPassThroughIn = 38,
    kPassThroughNone = 39,
};

// The operations of a device command API.
class CFakeScanAPI {
public:
    virtual HRESULT InitializeDevice() = 0;
    virtual HRESULT GetDeviceSettings(void* record) = 0;
    virtual HRESULT GetValueRanges(int32_t* record) = 0;
    virtual HRESULT GetBedSize(int32_t* width, int32_t* height) = 0;
    virtual HRESULT GetDeviceEvent(int32_t* code) = 0;
    virtual void SetEventWaitHandle(HANDLE event) = 0;
    virtual HRESULT UnsupportedQuery() = 0;
    virtual HRESULT ReadScanData(int phase, uint8_t* buffer, uint32_t length, uint32_t* count) = 0;
    virtual HRESULT SetDataType(int32_t type) = 0;
    virtual HRESULT SetResolution(int32_t x, int32_t y) = 0;
    virtual HRESULT SetSelectionArea(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual HRESULT SetContrast(int32_t value) = 0;
    virtual HRESULT SetOptionValue(int32_t value) = 0;
    virtual HRESULT ResetDevice() = 0;
    virtual HRESULT UnsupportedSetting(int32_t value) = 0;
    virtual HRESULT EndScan() = 0;
    virtual HRESULT StartScan() = 0;
    virtual HRESULT CheckOnline() = 0;
    virtual HRESULT RunDiagnostic() = 0;
    virtual int HasFeederOnly() = 0;
    virtual HRESULT CheckPaperPresent() = 0;
    virtual HRESULT PrepareFeeder() = 0;
    virtual HRESULT FeedPage() = 0;
    virtual HRESULT EjectPage() = 0;
    virtual HRESULT CheckPaperProblem() = 0;
    virtual ~CFakeScanAPI() = default;
};

class CZorqScanAPI final : public CFakeScanAPI {
public:
    CZorqScanAPI(const char* portName, HANDLE device, DWORD* lastError);
    ~CZorqScanAPI() override;
    CZorqScanAPI(const CZorqScanAPI&) = delete;
    CZorqScanAPI& operator=(const CZorqScanAPI&) = delete;

    HRESULT InitializeDevice() override;
    HRESULT GetDeviceSettings(void* record) override;
    HRESULT GetValueRanges(int32_t* record) override;
    HRESULT GetBedSize(int32_t* width, int32_t* height) override;
    HRESULT GetDeviceEvent(int32_t* code) override;
    void SetEventWaitHandle(HANDLE) override {}
    HRESULT UnsupportedQuery() override;
    HRESULT ReadScanData(int phase, uint8_t* buffer, uint32_t length, uint32_t* count) override;
    HRESULT SetDataType(int32_t type) override;
    HRESULT SetResolution(int32_t x, int32_t y) override;
    HRESULT SetSelectionArea(int32_t x, int32_t y, int32_t width, int32_t height) override;
    HRESULT SetContrast(int32_t value) override;
    HRESULT SetOptionValue(int32_t value) override;
    HRESULT ResetDevice() override;
    HRESULT UnsupportedSetting(int32_t value) override;
    HRESULT EndScan() override;
    HRESULT StartScan() override;
    HRESULT CheckOnline() override;
    HRESULT RunDiagnostic() override;
    int HasFeederOnly() override { return 0; }
    HRESULT CheckPaperPresent() override;
    HRESULT PrepareFeeder() override;
    HRESULT FeedPage() override;
    HRESULT EjectPage() override;
    HRESULT CheckPaperProblem() override;

    // Runs one escaped SCSI command (escape function 2 data out, 1 data in,
    // else no data) under the device mutex.
    HRESULT PassThrough(DWORD function, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual);
    HRESULT ApplyStartupModes();
    // One device command of a kind; the caller holds the device mutex.
    HRESULT ExecuteCommand(uint32_t kind, void* a, uint32_t lengthA, void* b, uint32_t lengthB, uint32_t* count);

    HRESULT LockDeviceMutex();
    HRESULT UnlockDeviceMutex();

    void SetModelId(uint32_t model) { converter.firm.modelId = model; }

    char portName[260] = {};
    HANDLE deviceMutex = nullptr;
    uint8_t inquiry[96] = {};
    uint8_t pageF0[100] = {};
    int scanning = 0, feederMode = 0, feederOptions = 2, transfer = 0;
    int32_t xRes = 150, yRes = 150;
    int32_t area[4] = {0, 0, 4134, 5827};
    int32_t dataType = 2, optionValue = 2, contrast = 0, brightness = 0;
    uint16_t paperState = 0;
    int32_t buttonCheckMode = 2;
    int32_t sleepGetStatusTime = 0;
    CScsiConverter converter;
    HANDLE device = nullptr;
    DWORD* lastError = nullptr;
    // How long LockDeviceMutex waits for the device mutex.
    DWORD mutexWaitMs = 10000;

private:
    void ResetScanState();
    bool TwoSidedFeeder() const { return feederMode && (feederOptions & 4); }
    HRESULT TestUnitReadyTries(int tries, DWORD pauseMs, bool pauseAfterSuccess);
};

// The device command API bound to a device; E_OUTOFMEMORY when it cannot be made.
HRESULT CreateScanAPI(const char* portName, HANDLE device, DWORD* lastError, CZorqScanAPI** out);

// The device error code of a sense key and ASC/ASCQ (5010-5042, 5107 unlisted).
uint32_t MapSenseToDeviceError(uint8_t senseKey, uint16_t ascAscq);

// The shared calibration area of the device.
HRESULT OpenCalibrationArea(CScsiConverter& conv);
// The last user of the device releases it (the device's LED goes off).
void ReleaseDevice(CScsiConverter& conv);

}  // namespace zimrasti
