// The page set: module-wide state that the device pages of one scanner
// property sheet share (still-image context, registry helper, device type
// and state), the model table that gives the device type, and the protocol
// each device page follows when it starts and ends.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/PropSheet.h"

#include <string>

namespace plat {
struct HINSTANCE__;
}

namespace shellext {

struct StiDeviceContext;
class RegKeyHelper;

using DeviceType = WORD;
inline constexpr DeviceType kDeviceTypeUnlisted = 21;

// 0 ready, 1 driver too old for this function, 2 device unavailable.
using DeviceState = int32_t;

enum DevicePageKind : int { kPageDiagnosis = 1, kPageDeviceInfo = 2, kPageDeviceSet = 3, kPageAbout = 4 };

struct ModelTableRow {
    WORD vendorLength;  // 0 ends the table
    const char* vendor;
    WORD productLength;
    const char* product;
    const char* scannerLibrary;
    DeviceType type;
};

// The common head of a device page's record.
struct PageRecord {
    plat::PROPSHEETPAGE page;
    RegKeyHelper* regHelper;
    StiDeviceContext* sti;
    plat::HWND window;
    plat::HINSTANCE__* resourceModule;
    plat::HWND control;
};

struct PageSet {
    WCHAR deviceName[64];
    plat::HINSTANCE__* ownModule;
    plat::HINSTANCE__* resourceModule;
    RegKeyHelper* regHelper;
    StiDeviceContext* sti;
    DeviceType deviceType;
    int32_t modelRow;
    DeviceState deviceState;
    int32_t setupNeededFlag;
    int32_t adminFlag;
};

// The module's page set and its four page records (Diagnosis, Device Info,
// Device Set, About).
PageSet& ThePageSet();
PageRecord& PageRecordOf(DevicePageKind kind);

// The model table of this build, ending with a row of vendor length 0.
const ModelTableRow* ModelTable();

// Strings of the module's string table ("" for an unknown id).
const char* ModuleString(UINT id);
// LoadString from the record's resource module; the length copied.
int LoadResString(const PageRecord* record, UINT id, char* buffer, int size);

int LookupDeviceType(StiDeviceContext* sti, DeviceType* type, int32_t* row);
int InitDeviceAccess();
int PreparePageDevice(PageRecord* record, int pageKind, plat::HWND pageWindow);
int ShowDeviceStateMessage(plat::HWND owner, int pageKind);
void ReleaseStiDevice();
int IsWindowsNT();
int IsUserInBuiltinGroup(DWORD relativeId);
// Runs the device check of the page set: device type, device creation,
// online state and the mini driver's escape flag.
void RunDeviceCheck();
plat::HPROPSHEETPAGE CreatePageFromTemplate(PageRecord* record, plat::HINSTANCE__* resourceModule, UINT templateId,
                                            plat::DLGPROC proc, LPARAM lParam);
// 1 when the sheet's device is online; else the device-unavailable warning and 0.
int CheckDeviceOnline(PageRecord* record, plat::HWND window);

// The language resource module: null when none is found (the own module serves).
plat::HINSTANCE__* LoadLanguageResourceDll(RegKeyHelper* helper);

}  // namespace shellext
