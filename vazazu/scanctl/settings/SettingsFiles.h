// Settings files and page reading of scanctl, in their least form: the
// settings load that binds the support library and opens the device, and the
// few read-path steps that opening and closing the source call. What the
// least form does not keep is stated at each function; the loading of every
// key of the settings key table and the page-read loop come with their own
// subsystem.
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

// Writes the current settings into the settings file; the least form writes
// "OutErrorMsg" of section "Common". Returns 1 when written.
int SaveSettingsToIni(int kind);

// Resets the per-sheet image counts; returns the paper-wait status, 0 when
// no sheet was in progress (always, in the least form).
uint16_t ResetImagesPerSheet();

// Sends the page-memory read mode of the open device
// (SC_ModeSelectBufferRead); the library's result, 0 without a device.
uint16_t SendBufferReadMode();

// Sends the device's first-read date (today) with SC_SetFirstReadDate; the
// library's result, 0 without a device. Called under the command mutex.
uint16_t SendFirstReadDate();

// Reports a device error and returns the code the caller continues with.
// Codes 0-3, 5, 7, 8 and 0x8004 return at once; others show the device
// message (string table, " (Code: DS%05d)") when outErrorMsg is not 0.
int16_t ShowDeviceError(uint16_t code, const char* deviceName, int displayMode, int nextSheet, int outErrorMsg);

// Positions the sheet and checks the feeder; 0 when paper is loaded. Least
// form: the feeder check of the page reading is not built; the answer is 5
// (no paper position known).
uint16_t ObjectPositionWithCheck();

// Switches the read path to the scanner's page memory. Least form: the read
// path is not built; nothing is switched and the answer is 0.
int SetBufferReadMode();
