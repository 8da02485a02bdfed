// CZorqQuasorFirmCommand: the device's own protocol of two-byte escape
// commands (0x1B and a command byte) over its bulk file handle, with one-byte
// acknowledgements, fixed reply lengths and split reads. Results: 0 success;
// 1 the device refused or the exchange broke (code in the last device error);
// a negative HRESULT for I/O failures, a closed device and bad arguments.
#pragma once

#include "minidriver/zimrasti/Calibration.h"
#include "minidriver/zimrasti/ImageCorrector.h"
#include "minidriver/zimrasti/ScanSetup.h"
#include "minidriver/zimrasti/Tuning.h"
#include "platform/base/Types.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zimrasti {

using HANDLE = void*;
using plat::FALSE;
using plat::TRUE;

inline constexpr uint32_t kModelPirnoA = 0x6001;
inline constexpr uint32_t kModelZimra = 0x6500;
inline constexpr uint32_t kBrokenExchange = 0x8002;
inline constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x8007048Fu);

// Transfer modes.
enum TransferMode : int {
    kCmdThenData = 0,
    kCmdThenReply = 1,
    kCmdDataReply = 2,
    kDataOnly = 16,
    kReplyOnly = 32,
    kRawOnly = 48,
    kCmdOnly = 128,
};

class CZorqQuasorFirmCommand {
public:
    CZorqQuasorFirmCommand();
    ~CZorqQuasorFirmCommand();
    CZorqQuasorFirmCommand(const CZorqQuasorFirmCommand&) = delete;
    CZorqQuasorFirmCommand& operator=(const CZorqQuasorFirmCommand&) = delete;

    // Binds the device handle; connected when it is neither null nor invalid.
    void SetDeviceHandle(HANDLE device);

    // Each exchange (a command with its data and answer, a status read, a
    // block of the page stream) holds this lock from its first write to its
    // last read: the page reader streams blocks on its own thread while the
    // driver's callers ask for the status, and a status request written into
    // a block read would take the block's bytes as its answer. Every public
    // call below takes it; a caller whose exchange spans several calls takes
    // it around them.
    std::unique_lock<std::recursive_mutex> LockExchange() { return std::unique_lock<std::recursive_mutex>(exchange_); }

    // Primitives.
    HRESULT SendCommand(const uint8_t cmd[2]);
    HRESULT SendData(const void* buffer, uint32_t n);
    HRESULT WriteRaw(const void* buffer, uint32_t n);
    HRESULT ReadReply(void* buffer, uint32_t n, uint32_t* got);
    HRESULT Transfer(const uint8_t* cmd, int mode, const void* data, uint32_t n, void* reply, uint32_t m, uint32_t* got);
    HRESULT ReadStatus(uint8_t* buffer, uint32_t n);

    // Commands.
    HRESULT ReadDeviceInfo(uint8_t info[32]);             // 1B 13
    HRESULT ReadExtendedStatus(uint8_t reply[4]);         // 1B 33, with the power-off notice hand-over
    HRESULT ReadEepromImage(uint8_t image[256]);          // 1B 95
    HRESULT ReadEepromImageOld(uint8_t image[128]);       // 1B 24
    HRESULT DebugEepromRead(uint8_t image[256]);          // 1B 97
    HRESULT ReadMemoryArea(uint8_t cmd, uint16_t address, uint16_t length, uint8_t* out);  // 1B 25 / 1B 27
    HRESULT LifeTimeLogLength(uint8_t out[2]);            // 1B 85
    HRESULT LifeTimeLogRead(uint16_t length, uint8_t* out);  // 1B 86
    HRESULT LifeTimeLogClear();                           // 1B 84
    HRESULT WriteEepromBytes(uint8_t address, const uint8_t* data, uint16_t length);  // 1B 94
    HRESULT CommitEeprom();                               // 1B 96
    HRESULT SetPowerOffTimer(uint8_t powerOff, uint8_t notify);  // 1B B1
    HRESULT ReadTwoBytes(uint8_t cmd, uint8_t out[2]);    // 1B B5, 1B B6
    HRESULT SimpleCommand(uint8_t cmd);                   // 128-mode commands
    HRESULT CommandWithData(uint8_t cmd, const void* data, uint32_t n);  // mode 0
    HRESULT DiagnosticWithParams(uint8_t cmd, const void* data, uint32_t n);  // 128 then 16
    HRESULT SelfTest(uint8_t* failed);                    // 1B E3
    HRESULT SetBusPower(bool on);                         // 1B E9, then the status block
    HRESULT SetSleep(bool on);                            // 1B EA (off sends nothing)
    HRESULT StopScan();                                   // 1B 55

    // State the rest of the driver reads.
    HANDLE calibrationMapping = nullptr;
    uint8_t* calibrationView = nullptr;  // the shared calibration area while open
    CalibrationRegions regions;
    int powerOffOverride = -1;
    int notifyOverride = -1;
    char productName[17] = {};
    HANDLE noticeMapping = nullptr;
    uint32_t modelId = kModelPirnoA;
    HANDLE device = nullptr;
    std::atomic<int> connected{0};  // written by the exchanges of either thread
    int busPower = 0;
    std::atomic<uint32_t> lastDeviceError{0};
    char firmwareVersion[5] = {};
    // The tone table block of the last SEND 0x83, for the page start.
    uint8_t toneBlock[1034] = {};
    uint32_t toneBlockLength = 0;
    // The tuning file's values (defaults until it is read).
    TuningValues tuning;
    // White levels per mode (EEPROM image bytes 160-170), in percent.
    uint8_t whiteLevels[11] = {};
    // The page that the last SET WINDOW describes.
    ScanSetup setup;
    PageState page;
    CImageCorrector corrector;
    // The transfer size of the driver (bytes a block read may carry).
    uint32_t transferSize = 0x80000;

private:
    std::recursive_mutex exchange_;
    HRESULT Answer();
    HRESULT Write(const void* p, uint32_t n, uint32_t* done);
    HRESULT Read(void* p, uint32_t n, uint32_t* done);
    HRESULT DirectRead(uint8_t cmd, void* reply, uint32_t n, bool checkConnected);
};

// HRESULT of the calling thread's last Win32 error (E_FAIL when it is 0).
HRESULT LastErrorHresult();

}  // namespace zimrasti
