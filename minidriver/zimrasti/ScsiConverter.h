// CScsiConverter: executes the SCSI scanner command set on the host for a
// device family without SCSI firmware. Each CDB is checked as a SCSI target
// would check it, carried out with the firmware commands of
// CZorqQuasorFirmCommand, and answered with SRB status and fixed-format
// sense data as a device reports them.
#pragma once

#include "minidriver/zimrasti/FirmCommand.h"

#include <cstdint>
#include <string>

namespace plat {
struct SCSISCAN_CMD;
}

namespace zimrasti {

// Handler result: the sense was set from the firmware object's pending code.
inline constexpr HRESULT kPendingSense = static_cast<HRESULT>(0x80230001u);
inline constexpr HRESULT kReadTimeout = static_cast<HRESULT>(0x80230002u);

// Sense codes (key, ASC, ASCQ and the vendor error byte in one word).
inline constexpr uint32_t kSenseGood = 0;
inline constexpr uint32_t kSenseInvalidOpcode = 0x52000;
inline constexpr uint32_t kSenseInvalidCdb = 0x52400;
inline constexpr uint32_t kSenseInvalidLun = 0x52500;  // also: a second window
inline constexpr uint32_t kSenseInvalidParam = 0x52600;
inline constexpr uint32_t kSenseSequence = 0x52C00;
inline constexpr uint32_t kSenseEndOfPage = 0xFF000000u;
inline constexpr uint32_t kSenseBusy = 0xFFFFFFFFu;

// The window that SET WINDOW stored, at the window's resolution.
struct ConverterWindow {
    uint8_t composition = 2;  // 2 grey, 5 colour
    uint16_t xRes = 0, yRes = 0;
    uint32_t x = 0, y = 0, width = 0, length = 0;
    uint8_t bitsPerPixel = 8;
    uint32_t bytesPerLine = 0;
};

struct WindowOptions {
    uint8_t windowId = 0;
    uint8_t deskewCrop = 0;  // mode page 0x3C
    uint8_t dropout = 0;     // mode page 0x39
    uint8_t reverse = 0;     // RIF bit
    uint8_t emphasis = 0;
};

class CScsiConverter {
public:
    CScsiConverter() = default;
    // A page still running is cancelled: its reader thread uses this object.
    ~CScsiConverter();
    CScsiConverter(const CScsiConverter&) = delete;
    CScsiConverter& operator=(const CScsiConverter&) = delete;

    // Runs one command: the CDB of `block`, data in or out through `data`
    // (`dataLength` bytes), the bytes moved in *outLength. Writes the SRB
    // status and the 18 sense bytes through the block's pointers. 1 when the
    // handler ran to a result, 0 when it failed with an I/O kind of error;
    // 0 without touching status or sense for a CDB with a LUN.
    int Execute(HANDLE device, DWORD code, plat::SCSISCAN_CMD* block, DWORD blockLength, void* data,
                DWORD dataLength, DWORD* outLength);

    // Runs a re-initialisation that the shared calibration area asks for.
    void ResumeCheck();

    // Sets the current sense from a sense code / a device error.
    void SetSense(uint32_t code);
    void SetDeviceErrorSense(uint32_t deviceError);
    // The 18 fixed-format sense bytes of the current sense.
    void BuildSense(uint8_t out[18]) const;

    CZorqQuasorFirmCommand firm;
    ConverterWindow window;
    WindowOptions options;
    uint8_t status = 1;  // SRB status
    uint8_t senseKey = 0, asc = 0, ascq = 0;
    bool eom = false, ili = false;
    uint32_t information = 0;
    uint8_t errorByte = 0;
    uint32_t lastDiagnostic = 0;
    uint16_t readAddress = 0, readLength = 0, logLength = 0;
    uint16_t imageReadStart = 0, imageReadLength = 256;
    // The cached EEPROM image (filled at device initialisation).
    uint8_t eepromImage[256] = {};

private:
    struct Cmd {
        const uint8_t* cdb;
        uint8_t* data;
        uint32_t dataLength;
        uint32_t* moved;
    };
    HRESULT Dispatch(const Cmd& c);
    HRESULT Device(HRESULT r);
    HRESULT TestUnitReady(const Cmd& c);
    HRESULT RequestSense(const Cmd& c);
    HRESULT Inquiry(const Cmd& c);
    HRESULT ModeSelect(const Cmd& c);
    HRESULT ModeSense(const Cmd& c);
    HRESULT Scan(const Cmd& c);
    HRESULT SetWindow(const Cmd& c);
    HRESULT Read(const Cmd& c);
    HRESULT Send(const Cmd& c);
    HRESULT GetHWStatus(const Cmd& c);
    HRESULT ScannerControl(const Cmd& c);
    HRESULT ScannerControl2(const Cmd& c);
    HRESULT SendDiagnostic(const Cmd& c);
    HRESULT ReceiveDiagnosticResult(const Cmd& c);
};

// What the device's initialisation, page transfer, scan set-up and
// calibration give the converter (their own sources).

// Reads the tuning file, updates the firmware when a newer one is installed,
// reads the EEPROM image and switches the LED on; the LED command's result.
HRESULT InitDevice(CScsiConverter& conv);
// The firmware folder under the Windows folder, and the newest firmware file
// installed there (the version-0000 file of the system directory when none).
inline constexpr const char* kFirmwareFolder = "twain_32/Kvrscan32/Firm";
struct FirmwareFile {
    std::string path;
    std::string version;
};
FirmwareFile FindFirmwareFile(uint32_t modelId, const std::string& windowsFolder);
// Downloads the installed firmware when the device runs none or an older
// one: 0, 1 (device error kept) or a negative HRESULT.
// statusWaitMs bounds the wait for a device that answers no status.
HRESULT UpdateFirmware(CScsiConverter& conv, const std::string& windowsFolder, uint32_t statusWaitMs = 10000);
// Re-reads the device's EEPROM into the cached 256-byte image.
HRESULT ReadEepromImage(CScsiConverter& conv);
// Copies `count` image bytes from `start` after a re-read; -1 on failure.
HRESULT ReadEepromImageBytes(CScsiConverter& conv, uint32_t start, uint32_t count, uint8_t* buffer, uint32_t size);
// Writes the image bytes that change, each to its device address.
HRESULT WriteEepromImage(CScsiConverter& conv, uint8_t start, uint8_t count, const uint8_t* bytes);
HRESULT SetupScanFromWindow(CScsiConverter& conv);
HRESULT StartPage(CScsiConverter& conv);
HRESULT ReadImage(CScsiConverter& conv, uint8_t* buffer, uint32_t length, uint32_t* got);
HRESULT ReadPixelSize(CScsiConverter& conv, uint8_t* buffer, uint32_t length, uint32_t* got);
// Stops the reader thread (when one runs) and ends the page.
void CancelPage(CScsiConverter& conv);
// Waits for the reader thread and frees the page's buffer, events and mutex.
void EndPage(CScsiConverter& conv);
HRESULT AdjustRgbOptical(CScsiConverter& conv);
// The per-model tuning file: "PirnoAMiniDrv.ini" for 0x6001, else "ZimraMiniDrv.ini",
// in the system directory.
std::string TuningFilePath(uint32_t modelId);
std::string SystemDirectory();
void ReadTuningFile(CScsiConverter& conv);

}  // namespace zimrasti
