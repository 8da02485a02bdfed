// Opening the selected device through the bound support library: the full
// open with its watchdog and service restart, the plain open, the
// check-and-reopen, and the device-entry set-up and settings snapshot that
// opening the source uses.
#pragma once

#include "platform/base/Types.h"


struct ImageSlotParam;
struct ImageSlotParamEx;

// How long the open waits for SC_Initialize before the watchdog asks the
// registration service to end the blocking service host. 30000 ms unless the
// registry value "WatchdogTimeout" (REG_DWORD, milliseconds, 1 to 30000) of
// HKEY_LOCAL_MACHINE\SOFTWARE\Korvane\onxvazazu says less; read at each open.
DWORD ServiceWatchdogTimeoutMs();

// Full open: terminates a handle opened for another model; does nothing when
// no device is selected (model id 0xFFFF); otherwise runs the watchdog,
// SC_Initialize with one retry after a service restart, the model-table and
// identification steps and the library-version check. The outcome is
// DeviceHandle and the current entry's model id (0xFFFF when the device could
// not be opened). Returns 0.
int OpenScannerDevice();
// Plain open: terminates an open handle, initialises the device with one retry
// after a service restart and stores the internal name. 1 when DeviceHandle is
// set afterwards, else 0.
int OpenDeviceSession();
// The error word of the last SC_Initialize that returned no handle: what the
// device answered (an open cover, a jam) or the library's reason (267 no
// connection, 268 in use); 0 after an open that succeeded.
WORD LastDeviceOpenError();
// The sense kind and word of the command that made the last device open
// fail (0 and 0 when it did not fail or the device gave none): the open's
// message shows them, as the device is closed by then.
void LastDeviceOpenSense(WORD* key, WORD* word);
// 1 when a usable device connection is open (TEST UNIT READY answers 0),
// reopening the device when needed; else 0.
int ReopenScannerDevice();

// Sets up the device entry from the device numbers the caller gave (model id
// and two device numbers), makes it the selected device and loads its
// settings (which binds the library and opens the device). The status stays
// in DeviceSettingsStatus for OpenDataSource.
void RefreshDeviceSettings(WORD modelId, WORD deviceNumber1, WORD deviceNumber2);
// The u16 status of the last RefreshDeviceSettings or CountDevicesWithWaitCursor.
extern WORD DeviceSettingsStatus;

// Loads the settings from the path (binding the library and opening the
// device), takes the settings snapshot, copies the colour-profile words for
// models with colour profiles and sets the duplex-ADF flag. Returns the status
// of the settings load.
WORD LoadSettingsAndSnapshot(const char* settingsPath);

// Counts the connected devices into DeviceSettingsStatus with the wait cursor shown.
void CountDevicesWithWaitCursor();

// The settings snapshot: copies of the working pair taken right after the
// settings were loaded.
extern ImageSlotParam SnapshotParam;
extern ImageSlotParamEx SnapshotParamEx;

// 1 when the model has a duplex-capable feeder, the working PaperSupply is 0
// and DoubleSide is not 0 (set by LoadSettingsAndSnapshot).
extern WORD DuplexAdfSelected;

// The connection kind that SC_GetConnectedIF reported at open (-1: none).
extern LONG DeviceConnectionKind;

// The model id the open DeviceHandle was initialised for. Kept here, beside
// the handle, rather than inside the support library's scanner object.
extern WORD DeviceHandleModelId;

// Values of the device record for SC_Initialize that other parts of the
// module provide: the WIA flag given with the device identity, and values of
// the loaded settings. All 0 until their owners set them.
struct DeviceOpenValues {
    DWORD wiaFlag;          // record byte 559
    DWORD settingsValue563; // record byte 563
    DWORD settingsValue567; // the fifth value of the plain open, record byte 567
    WORD GammaBrightMode;   // record byte 571
    DWORD settingsValue573; // record byte 573
    DWORD settingsValue577; // record byte 577
    WORD colorProfile[3];   // the colour-profile words of the loaded settings
};
extern DeviceOpenValues DeviceOpenInputs;

// What the open reads from the device for the vendor DATs: the 96-byte
// identification block of the current device entry (its first 36 bytes
// refreshed with the standard INQUIRY data) and the 100-byte vital product
// data block.
extern BYTE DeviceInquiryBlock[96];
extern BYTE DeviceVpdBlock[100];

