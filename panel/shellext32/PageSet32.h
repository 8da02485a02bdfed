// The page set of the 32-bit generation: module-wide state that the device
// pages of one property sheet share, the model table that gives the device
// type, and the protocol each device page follows when it starts and ends.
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
}  // namespace shellext

namespace shellext32 {

using shellext::RegKeyHelper;
using shellext::StiDeviceContext;

using DeviceType = WORD;
inline constexpr DeviceType kDeviceTypeUnlisted = 20;

// 0 usable, 1 mini driver too old for this function, 2 device unavailable.
using DeviceState = int32_t;

enum DevicePageKind : int { kPageDiagnosis = 1, kPageDeviceInfo = 2, kPageDeviceSet = 3, kPageAbout = 4 };

struct ModelTableRow {
    WORD vendorLength;  // 0 ends the table
    WORD zero1;
    const char* vendor;
    DWORD productLength;
    const char* product;
    const char* scannerLibrary;
    DeviceType type;
    WORD zero2;
};

// The common head of a device page's record.
struct PageRecord {
    plat::PROPSHEETPAGE page;
    RegKeyHelper* regHelper;
    StiDeviceContext* sti;
};

struct PageSet {
    plat::HINSTANCE__* ownModule;
    plat::HINSTANCE__* resourceModule;
    RegKeyHelper* regHelper;
    StiDeviceContext* sti;
    WCHAR deviceName[64];
    DeviceType deviceType;
    int32_t modelRow;
    DeviceState deviceState;
    int32_t firstPageFlag;
    int32_t adminFlag;
};

PageSet& ThePageSet();
PageRecord& PageRecordOf(DevicePageKind kind);

// The module's strings ("" for an unknown id).
const char* ModuleString(UINT id);

int LookupDeviceType(StiDeviceContext* sti, DeviceType* type, int32_t* row);
int InitDeviceAccess();
// The binding step: the shared pointers into the page records and the
// device state (type, creation, online state, mini-driver requests).
void BindPageDevice();
int PreparePageDevice(PageRecord* record, int pageKind, plat::HWND pageWindow);
void ShowDeviceStateMessage(plat::HWND owner, int pageKind);
void ReleaseStiDevice();
// 1 when the sheet's device is online; else the device-unavailable warning and 0.
int CheckDeviceOnline(PageRecord* record, plat::HWND owner);
// The device-unavailable warning (string 1405, caption 1402).
void ShowDeviceUnavailableMessage(plat::HWND owner);
plat::HPROPSHEETPAGE CreatePageFromTemplate(PageRecord* record, plat::HINSTANCE__* resourceModule, UINT templateId,
                                            plat::DLGPROC proc, LPARAM lParam);

// The device information's texts (UTF-8, at most 64 characters).
std::string DeviceVendor();
std::string DeviceProduct();
std::string DeviceLocalName();
std::string DevicePortName();
// Whether the product id begins with the prefix (character by character).
bool ProductBeginsWith(const char* prefix);

// The language resource module: null when none is found (the own module
// serves). `languageId` and `systemFolder` are the user's default language
// id and the system folder; `modulePath` this module's path.
plat::HINSTANCE__* LoadLanguageResourceDll(RegKeyHelper* helper);
// The file LoadLanguageResourceDll would try after the registry value:
// this module's path with its extension replaced by the
// language id and ".DLL".
std::string LanguageModulePath(const std::string& modulePath, const char* languageId);
// The system-folder pattern of the third step ("vemorpanel*09.DLL").
std::string SystemLanguagePattern(const char* languageId);

}  // namespace shellext32
