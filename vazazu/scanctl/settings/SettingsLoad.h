// Bringing settings into the slot records: the reset to the model's
// defaults when a scanner is chosen, and the import of a settings file that
// an application handed over as custom data.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

struct IniErrorList;
struct ImageSlotParam;
struct ImageSlotParamEx;

// Gives every row of `scope` the default that the value check chooses for an
// absent key, written into `slot` and `ex` for the rows of the slot records
// and into the process-wide blocks for the others (none with recordsOnly);
// replaced ids go to `errors` (may be null). section: as the value check takes it.
void ResolveSettingDefaults(uint16_t scope, int32_t section, IniErrorList* errors, ImageSlotParam& slot,
                            ImageSlotParamEx& ex, bool recordsOnly);

// Binds the model's support library, opens the scanner and gives every row
// of the settings key table the default that the value check chooses for an
// absent key; the records are then made consistent and committed as the last
// committed settings. errors: four lists, one per slot, that receive the ids
// of replaced values (the front side and multi-image slot 1 the first, the
// back side and slot 2 the second, slots 3 and 4 the last two); may be
// null. The loader clears the first two. 0; 267 when no scanner is selected
// or the library cannot be bound; the open status when the device cannot be
// opened.
inline constexpr int kResetErrorLists = 4;
uint16_t ResetDeviceSettings(IniErrorList* errors, const char* file);

// The revision class of the open device (process-wide; the main dialogs
// read it): from its revision text on models that say so ("01" 0, "02" and
// "03" 1, any other 0), else the model's own class.
WORD DeviceRevisionClass();
// The current scanner name's form for the multi-image sections (cut before
// " #"); set with the current scanner name by the loader.
extern std::string CurrentScannerMultiImageName;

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

// Checks the values of section Common of a settings file as the load does;
// each replaced value's id goes to `errors`. With `store` the checked values
// go into the side stores; without it nothing changes.
void CheckCommonSettingsValues(const char* file, IniErrorList* errors, bool store);

// Brings the scan region inside the model's limits: the minimum width and
// length of the model's row of the limits table, the maximum width and
// length of the current paper entry (replaced by the model's long-page
// limits on the long-page rows 19, 20, 22 and 27 where those undercut it).
void ClampScanRegion(DWORD& left, DWORD& top, DWORD& width, DWORD& length);

// The current settings as the sections of a settings file: section Common
// (the scanner name first, then the rows kept there), the front side's
// section named after the current scanner and the back side's with "_b",
// each a list of key and value in the order of the settings key table.
#include <string>
#include <utility>
#include <vector>
struct SettingsFileSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};
std::vector<SettingsFileSection> ComposeSettingsSections();
// The same with the given pairs in place of the side stores.
struct ImageSlotPair;
std::vector<SettingsFileSection> ComposeSettingsSections(ImageSlotPair front, ImageSlotPair back);

// The custom-data settings block of the current settings: the CustomHead
// section, then the sections of ComposeSettingsSections, ended by a
// CustomFoot section.
std::string ComposeCustomSettingsBlock();

// The imprinter block into the two copies of the source's imprinter
// settings records, with the current measurement unit (after a settings
// load, and after the Option dialog's OK).
void CopyImprinterBlock();
