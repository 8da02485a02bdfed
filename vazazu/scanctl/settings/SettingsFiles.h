// Settings files and page reading of scanctl: the settings load that binds
// the support library and opens the device, the settings save, and the few
// read-path steps that opening and closing the source call.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

// The current settings file path: every settings read and write uses it.
// GetDeviceIniPath (SettingsLocations.h) resolves it when the source opens.
extern std::string g_SettingsPath;

// Clears the per-device switch that GetDeviceIniPath tests (a scanner
// identity that is neither the only one of its kind nor a network device).
void ClearDeviceIniSwitch();

// Loads the selected device's settings: binds the model's support library
// (message 4012 and model 0xFFFF when that fails), opens the device and
// resets every setting to the model's default (ResetDeviceSettings); the
// rows of section "Common" that the settings file holds are then read and
// checked. Result: 0 loaded and opened, the open status when opening failed,
// 267 when no model is selected or the library could not be bound.
uint16_t LoadSettingsFromIni(const char* settingsPath, int flag);

// Writes the current settings into the settings file: section "Common" and
// the front and back sections of the current scanner (ComposeSettingsSections,
// SettingsLoad.h; the working pair stands for the side it is edited for),
// key by key; then copies the side stores, the imprinter and endorser records
// and the multi-image slots for the settings dialog's change detection. Returns 1 when written, 0 without a settings file or when it
// cannot be written.
int SaveSettingsToIni(int kind);

// Resets the per-sheet image counts: a sheet still in progress on the device
// is ended; returns the status of its end, 0 when no sheet was in progress.
uint16_t ResetImagesPerSheet();

// Sends the page-memory read mode of the open device
// (SC_ModeSelectBufferRead); the library's result, 0 without a device.
uint16_t SendBufferReadMode();

// The device-status report, the paper moves and the buffered-read mode
// select of the page reading.
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanStartRoutines.h"
