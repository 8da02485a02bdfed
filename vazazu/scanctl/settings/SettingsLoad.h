// Bringing settings into the slot records: the reset to the model's
// defaults when a scanner is chosen, and the import of a settings file that
// an application handed over as custom data.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

struct IniErrorList;

// Binds the model's support library, opens the scanner and gives every row
// of the settings key table the default that the value check chooses for an
// absent key; the records are then made consistent and committed as the last
// committed settings. errors: two lists (front, back) that receive the ids
// of replaced values; may be null. 0; 267 when no scanner is selected or the
// library cannot be bound; the open status when the device cannot be opened.
uint16_t ResetDeviceSettings(IniErrorList* errors, const char* file);

// The identity of the open scanner as the reset takes it from the device's
// inquiry data: vendor (cut at its first blank), product (trailing blanks
// removed) and revision (cut at its first blank).
struct ScannerIdentityTexts {
    char vendor[9] = {};
    char product[17] = {};
    char revision[5] = {};
};
ScannerIdentityTexts& ScannerIdentity();

// Imports a custom-data settings file: nothing changes when it cannot be
// read, names another scanner or has the wrong driver or structure
// revision; each value that fails its check falls back to the last
// committed settings. 1 when the file was imported.
int ImportSettingsFile(const char* file);

// Brings the scan region inside the model's limits (see the loader).
void ClampScanRegion(DWORD& left, DWORD& top, DWORD& width, DWORD& length);

// The custom-data settings block of the current settings: the CustomHead
// section, section Common and the front and back sections of the current
// scanner name, ended by a CustomFoot section.
#include <string>
std::string ComposeCustomSettingsBlock();
