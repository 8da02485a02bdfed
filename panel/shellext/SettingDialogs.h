// The modal setting dialogs of the Device Set page: magnification (154) and
// offset (205) dialogs, the log (152), multifeed-area (117), power-switch
// (116) and power-mode (110) dialogs. They edit the page's copy of the
// scanner's setting bytes and write what they change back with setting
// write and commit (the log dialog keeps its values in the registry, the
// power-mode dialog sends the power-mode command). Controls carry their ids
// as object names.
#pragma once

#include "platform/base/Types.h"

#include <functional>
#include <string>

class QDialog;

namespace plat {
struct HINSTANCE__;
using HWND = struct HWND__*;
}  // namespace plat

namespace shellext {

// Each runs its dialog modally over the parent (a page window of a sheet,
// or a widget's owner handle) and returns the dialog's end code; the page
// ignores it.
INT_PTR ShowMagnificationDialog(plat::HINSTANCE__* module, plat::HWND parent, UINT templateId);
INT_PTR ShowOffsetDialog(plat::HINSTANCE__* module, plat::HWND parent, UINT templateId);
INT_PTR ShowLogSettingDialog(plat::HINSTANCE__* module, plat::HWND parent, UINT templateId);
INT_PTR ShowMultifeedAreaDialog(plat::HINSTANCE__* module, plat::HWND parent, UINT templateId);
INT_PTR ShowPowerSwitchDialog(plat::HINSTANCE__* module, plat::HWND parent, UINT templateId);
INT_PTR ShowPowerModeDialog(plat::HINSTANCE__* module, plat::HWND parent, UINT templateId);

// The offsets (0.5 mm steps) the offset dialog took from the Kemlo family's
// vendor block and ended with OK: false when it holds none for the block
// the page read last (the positions are then written back as read).
bool KeptVendorBlockOffsets(int32_t* flatbedSub, int32_t* flatbedMain, int32_t* adfSub, int32_t* adfMain);
// The page read its block again: the dialog's offsets no longer belong to it.
void ForgetVendorBlockOffsets();

// "Write to EEPROM\nOK?" with OK and Cancel: the button pressed.
int ConfirmEepromWrite(plat::HWND parent);
// The device-unavailable warning (string 1405, caption 1402).
void ShowDeviceUnavailableMessage(plat::HWND parent);

// The log path check: the text rewritten in place as folder, '/' and the
// checked name ending in ".log"; 1 accepted, 0 refused (text unchanged).
int ValidateLogPath(char* path, size_t size);
int ValidateLogFileName(char* name, size_t size);
// The name shown beside the log file: "s" put before its last dot.
std::string LogCompanionName(const std::string& path);

// For tests and screenshots: called once each dialog's modal loop runs,
// with the dialog; a dialog still open when it returns is cancelled. Null
// lets the dialogs wait for the user.
void SetSettingDialogDriver(std::function<void(QDialog&)> driver);

// Sign-magnitude encodings of the setting bytes: the sign bit, and the
// magnitude in the bits below `magnitudeMask`.
int DecodeSignMagnitude(BYTE b, BYTE signBit, BYTE magnitudeMask);
BYTE EncodeSignMagnitude(int v, BYTE signBit, BYTE magnitudeMask);
// A nibble pair: low value bit 3 sign and bits 0-2, high value bit 7 sign
// and bits 4-6.
BYTE EncodeNibblePair(int low, int high);
int NibbleLow(BYTE b);
int NibbleHigh(BYTE b);

}  // namespace shellext
