// The Device Set page's device work in the later model builds: the page
// context with its copy of the setting memory, the reads by device type,
// the counters decoded and shown, the lamp and power-saving controls, the
// checks before Apply and the writes of Apply (counter and setting blocks,
// commit, ink reset, registry records), each in the form of the build the
// module runs as.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>

class QWidget;

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext {

struct PageRecord;
class CSpinEdit;

namespace later {

// Room of the setting image: 511 bytes, 512 in raskopanel, 240 in ulmarpanel.
inline constexpr size_t kSettingImageRoom = 512;

struct DeviceSettingImage {
    BYTE bytes[kSettingImageRoom];
};

// The six read offsets of the ulmarpanel page, in the order of the write
// block: flatbed main and sub, ADF (front) main and sub, ADF back main and sub.
enum OffsetIndex : int { kFlatbedMain, kFlatbedSub, kAdfMain, kAdfSub, kBackMain, kBackSub };

struct DeviceSetContext {
    plat::HWND window;   // the page window: the sheet is its parent
    QWidget* dialog;     // the page's controls, found by their ids
    PageRecord* record;  // the device access page preparation handed over
    DeviceSettingImage settingImage;
    DWORD adfPageCount;
    DWORD fbPageCount;
    DWORD ablationCount;
    DWORD padCount;
    DWORD pickRollerCount;
    DWORD brakeRollerCount;
    DWORD separatorRollerCount;
    int32_t inkRemaining;
    int32_t inkRemainingPre;
    int32_t inkCleared;
    int32_t inkClearedPre;
    BYTE hardwareStatus[12];
    WORD lampSeconds;
    int32_t powerSaveMinutes;
    int32_t pageChanged;
    int32_t offsets[6];
    int32_t offsetUnit;  // 1 flatbed, 2 ADF (front), 4 ADF back; 0 none yet
    BYTE inquiry[96];    // the standard INQUIRY data the page read
    BYTE vendorPage[100];  // the vendor inquiry page 0xF0; byte 92 (93) the (pre-)imprinter
    // The page's offset check (ulmarpanel): a control id or 0; none means valid.
    int (*validatePageOffsets)(DeviceSetContext* context);
};

// The module's one context, reset to its initial values (lamp 60 s,
// power saving 15 minutes) by ResetDeviceSetContext.
DeviceSetContext& TheDeviceSetContext();
void ResetDeviceSetContext();

// The model flags the page computes from the product name.
extern int32_t HasFlatbed;
extern int32_t IsQuarnModel;
extern int32_t IsSingleAdfUnitModel;
extern int32_t IsResmaModel;

// The setting image's size in this build.
size_t SettingImageSize();
// Whether the device reports the (pre-)imprinter's ink level.
bool ReportsInk(const DeviceSetContext* c);
bool ReportsPreInk(const DeviceSetContext* c);

// Commands (1 success, 0 failure).
int RunDiagnosticCommand(DeviceSetContext* c, int kind, const BYTE* data, DWORD length);
int ReceiveDiagnosticResult240(DeviceSetContext* c, BYTE* buffer);
int WriteVendorBlock(DeviceSetContext* c);
int WriteModePage3D(DeviceSetContext* c, BYTE seconds);
int WritePowerSaveModePage(DeviceSetContext* c, WORD minutes);
// The imprinter: 0 the only one (raskopanel: also any other number), 1 post, 2 pre.
int ResetImprinterInkLife(DeviceSetContext* c, int imprinter = 0);
// The write builders: -1 failed or no rule for the type, 0 nothing to write, 1 written.
int WriteCounterBlock(DeviceSetContext* c);
int WriteSettingBlock3(DeviceSetContext* c);
// The registry records of an apply under the device's local name; always 1.
int SaveDeviceSetRegistry(DeviceSetContext* c, const char* localName);
// The validators: 0, or the id of the invalid control.
int ValidateAblationValue(DeviceSetContext* c);
int ValidateCountValue(DeviceSetContext* c);
void SetPageChanged(DeviceSetContext* c, int changed);

// The page's device work.
int ReadDeviceSettings(DeviceSetContext* c);
void DecodeDeviceCounters(DeviceSetContext* c);
void ShowDeviceCounters(DeviceSetContext* c);
void InitLampTimerControls(DeviceSetContext* c, const char* localName);
int FocusFirstInvalidField(DeviceSetContext* c);
int ApplyDeviceSettings(DeviceSetContext* c);

// The lamp-time spin edit of the page (1032 with up-down 3004).
CSpinEdit& LampTimeSpin();

// The page's boxes and number fields.
// "Write to EEPROM\nOK?" with OK and Cancel, owned by the page: the button pressed.
int ConfirmEepromWrite2(DeviceSetContext* c);
// The device-unavailable warning owned by the page.
int ShowDeviceUnavailableMessage2(DeviceSetContext* c);
// The signed value in decimal as the control's text.
void SetDlgItemNumber(DeviceSetContext* c, int id, long value);

// Whether the offset dialog's ADF back side takes the wide range -50..50:
// the selected unit is the back side (4) and the device is one of the two
// models whose vendor page reports that back unit.
int IsWideBackOffsetModel(int selectedUnit);

}  // namespace later
}  // namespace shellext
