// The scanners the device-control source can drive: the module-wide device
// list and selected device, enumeration of the connected scanners, their
// display names, the operating system's imaging-device entries of the
// maker's series, the per-device internal names and the capture
// application's version in the registry, and the still-image settings file.
#pragma once

#include "platform/base/Types.h"
#include "vazazu/scanctl/ScannerModelTable.h"

#include <string>

class CScanFunc;

// Most entries of the device list (plus the end entry).
inline constexpr int kMaxDeviceEntries = 60;

// The device list: FoundScannerEntry records, a first word of 0xFFFF ends
// it; entry 0 is the device in use.
extern FoundScannerEntry SelectedDevice[kMaxDeviceEntries + 1];
// How many devices the last enumeration counted.
extern WORD SelectedDeviceCount;

// The device table the settings code picks a model row from: the rows of
// the device list (336 bytes each, the model number first; a model number of
// 0xFFFF ends it).
inline FoundScannerEntry* DeviceTable() { return SelectedDevice; }

// The selected device is the scanner identity of the core (`ScannerInfo`):
// ScannerID the model-table index, HostID and UnitID the device numbers,
// NumSameScanners the instance number (1 the first connected device of the
// model, 2 the second, ...; 100 a device on the network).
inline constexpr WORD kNetworkInstance = 100;

// The model table: rows of product names and device templates, ended by a
// row whose model id is 0xFFFF or whose product is null. The module's own
// table until the settings code installs another.
extern const ScannerModelRow* g_ScannerModelTable;
// Number of rows before the end row (0 for a null table).
int ScannerModelCount();

// Results of EnumerateScanners.
inline constexpr WORD kEnumOk = 0;
inline constexpr WORD kEnumFailed = 0xFFFF;
inline constexpr WORD kEnumNoMemory = 0xFFFA;

// Fills the device list and SelectedDeviceCount from the connected
// scanners: as a library the selected instance of the selected model; else,
// while the source is not open, the previously used scanner when it answers,
// otherwise every device of the model table. 0, 0xFFFF when the scanner
// interface cannot be set up or the selected instance is not connected,
// 0xFFFA without memory.
WORD EnumerateScanners();

// The previously used scanner: model id and the address words of its found
// entry. Model id 0xFFFF: none remembered.
struct ScannerPortRecord {
    WORD modelId;
    WORD hostAdapter;
    WORD target;
};
// Where it is kept (below HKEY_USERS): a REG_BINARY of the three words.
inline constexpr char kPrevUsedKey[] = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\PrevUsed";
inline constexpr char kPrevUsedValue[] = "ScannerPort";

// Fills *port with the remembered scanner port; without one (or a value of
// another form) the record becomes {0xFFFF, 255, 255}.
void ReadPrevUsedScannerPort(ScannerPortRecord* port);

// Inquires the one device at the port: when its product identification
// (trailing blanks removed) equals expectedProduct and the product text of
// the model-table row of the port's model id, entry 0 of out becomes that
// device (model id and address from the port, the 36 inquiry bytes) and the
// answer is 1; else 0 and entry 0 stays as it was. Entry 1 becomes the end
// entry either way. A null text or port answers 0 and writes nothing.
WORD InquireDevice(const char* expectedProduct, CScanFunc* scanner, FoundScannerEntry* out,
                   const ScannerPortRecord* port);

// Entry 0 of the device list takes the selected device's model index and
// device numbers; entry 1 becomes the end entry.
void StoreSelectedDevice();

// Writes the display name of model row modelIndex into buffer (the product
// name without trailing blanks, " #N" for instance N above 1, " on NET" for
// instance 100) and returns buffer (room for 72 characters). An unknown row
// gives an empty name.
char* FormatDeviceName(WORD modelIndex, char* buffer, WORD instance);

// One operating-system imaging device of the maker's series.
struct ImagingDeviceEntry {
    WCHAR keyPath[132];     // "{6BDD1FC6-...}\" + the class subkey name
    WCHAR* vendor;          // LocalAlloc'ed, freed by FreeImagingDeviceList
    WCHAR* createFileName;
    WCHAR* friendlyName;
};
inline constexpr int kMaxImagingDevices = 16;
inline constexpr char kImagingClassGuid[] = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
inline constexpr char kImagingClassKey[] =
    "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

// Builds the list of the maker's imaging devices (at most 16) from the
// imaging-device class key. 0 on success (also with none found), 1 when the
// class key cannot be opened or enumerated or memory runs out (the entries
// built so far stay in *list).
int EnumerateImagingDevices(ImagingDeviceEntry** list, int* count);
// Frees the strings of the first count entries, then the list. Returns 1.
int FreeImagingDeviceList(int count, ImagingDeviceEntry* list);

// 1 when text begins with "qel-" or "RN" (case ignored), else 0 (also null).
int IsMakerScannerName(const char* text);

// Where the internal names live (below HKEY_USERS).
inline constexpr char kInternalNameKey[] = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\InternalName";

// Thrown (inside the module only) where the failure exception E_FAIL is raised.
struct ScanctlFailure {
    HRESULT code;
};

// Writes text as the REG_SZ value displayName of the internal-name key,
// creating the key. Throws ScanctlFailure{E_FAIL} for a null text; registry
// errors are ignored.
void WriteInternalName(const char* text, const char* displayName);
// Clears 129 bytes of buffer and reads the value displayName of the
// internal-name key into it; empty when the key or value is missing.
void ReadInternalName(char* buffer, const char* displayName);

// The capture application's version: -1 when its key cannot be opened, 0
// without a "Version" value (or no number in it), else the number.
double ReadCaptureAppVersion();

// The still-image settings file in the Windows folder: "kvrtwsti2.ini" when
// it exists as a file, else "kvrtwsti.ini".
std::string StiIniSettingsPath();

// Takes the still-image settings file (StiIniSettingsPath) as the settings:
// the user's per-device settings file is deleted and built afresh from it
// (load, save with kind 5), the loaded settings are published to the
// capabilities and the session-only capabilities reset. Answers the result
// of that reset.
WORD ApplyStiIniSettings();
