// aspibridge: an ASPI layer with one host adapter (0) and the scanner at
// target 5, carrying SCSI requests to the scanner over the transport that
// the settings file "usbenv.ini" and the still-image service call for.
// One set of process-wide state, no lock: callers send one request at a time.
#pragma once

#include "platform/aspi/Aspi.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class IStillImage;
class IStiDevice;
}

namespace aspibridge {

using HANDLE = void*;
inline HANDLE const kPseudoHandle = reinterpret_cast<HANDLE>(1);
inline constexpr BYTE kScannerTarget = 5;

enum Transport : int {
    kStiControl = 0,
    kHeaderFile = 1,
    kBareCdbFile = 2,
    kOutsideUsb = 3,
    kStiEscape = 4,
    kRelay = 5,
    kMiniDriver = 6,
};

// One still-image device as discovery examined it (ANSI strings).
struct StiDeviceRecord {
    DWORD size = 780;
    char internalName[128] = {};
    DWORD capabilities = 0;
    DWORD hardwareConfiguration = 0;
    char vendorDescription[128] = {};
    char deviceDescription[128] = {};
    char portName[128] = {};
    char propProvider[128] = {};
    char localName[128] = {};
};

struct ExaminedDevice {
    StiDeviceRecord record;
    BYTE adapter, target;
};

// The outside USB transport library's entry points.
struct OutsideUsb {
    void* module = nullptr;
    int (*getNumUnits)() = nullptr;
    HANDLE (*openDevice)(int) = nullptr;
    int (*closeDevice)(HANDLE) = nullptr;
    int (*doScsiCommand)(HANDLE, BYTE*, int, BYTE*, DWORD, int) = nullptr;
    int (*getLastSenseInfo)(HANDLE, BYTE*, int) = nullptr;
};

// The mini-driver library's plain entry points.
struct MiniDriver {
    void* module = nullptr;
    int (*create)(const char*) = nullptr;
    int (*release)() = nullptr;
    int (*escape)(DWORD, void*, DWORD, void*, DWORD, DWORD*) = nullptr;
    int32_t (*lock)() = nullptr;
    int32_t (*unlock)() = nullptr;
};

struct BridgeState {
    BYTE adapterCount = 0;
    HANDLE handle = nullptr;
    BYTE openAdapter = 0xFF, openTarget = 0xFF;
    int transport = kStiControl;
    int headerMode = 1;
    StiDeviceRecord current;
    std::vector<ExaminedDevice> examined;
    bool multiDevice = false;
    bool stiLockMode = false;
    std::string settingsPath;
    std::string portPath;
    plat::IStillImage* still = nullptr;
    void* deviceList = nullptr;
    plat::IStiDevice* stiDevice = nullptr;
    bool stiLocked = false;       // the device interface is locked by this process
    HANDLE portMutex = nullptr;   // the still-image port mutex held by this process
    void* orbixLock = nullptr;    // this process's LockOrbix lock
    OutsideUsb usb;
    MiniDriver mini;
    // The pause between the 100 tries for a held device keeper at open;
    // `pause` null means the platform's Sleep (tests count the tries).
    DWORD keeperPauseMs = 10;
    void (*pause)(DWORD ms) = nullptr;
};

BridgeState& State();

// Discovery and opening.
const std::string& SettingsPath();
HANDLE OpenPassDevice(BYTE adapter, BYTE target);
void ClosePassDevice(HANDLE handle, int final);
std::string FindStiScanner(BYTE adapter, BYTE target);
void ReleaseStiObjects();

// Transport runs: 1 when the request reached the device.
int RunTransport(HANDLE handle, plat::aspi::SRB_ExecSCSICmd* srb);
// SRB status, host adapter status and target status of a port status.
void MapPortStatus(BYTE portStatus, BYTE* status, BYTE* haStat, BYTE* targStat);

// Exclusive access and the relay.
int TakeStiLock(DWORD ms);
int ReleaseStiLock();
// True when the scanner's keeper of `localName` can be taken now (it is
// given up again at once).
bool ProbeDeviceKeeper(const char* localName);
int StartRelayProcess(const char* portPath);
void StopRelayProcess();
int RunRelayTransport(plat::aspi::SRB_ExecSCSICmd* srb);

// True when this is a 32-bit process on 64-bit Windows.
bool IsWow64();

}  // namespace aspibridge
