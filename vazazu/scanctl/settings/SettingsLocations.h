// Where scanctl's settings live and the few global decisions taken from them:
// the settings file path, the language resource library, the per-scanner
// registry values, the remembered scanner port and the cache mode of the
// page reading.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

namespace plat {
struct HKEY__;
struct HINSTANCE__;
}  // namespace plat

// Set by GetDeviceIniPath when the resolved settings file does not exist (or
// is a folder); never cleared here. The main dialog reads it.
extern int SettingsFileMissing;

// The current language code (four characters, e.g. "0409") and the loaded
// language library (null: the module's own texts serve).
extern std::string LanguageCode;
extern plat::HINSTANCE__* LanguageLibrary;

// The open scanner's name: the value name of every per-scanner registry
// value. The settings loader fills it.
extern std::string CurrentScannerName;
// The current device name; SkipMakerPrefix looks at it. The settings loader fills it.
extern std::string CurrentDeviceName;

// Whether each scanner has its own settings file: the module was loaded as a
// library and the caller did not name a scanner that is one of several of
// its model (ClearDeviceIniSwitch).
bool IsPerDeviceMode();

// The folder of the user's settings files: local application data +
// "/Korvane/onxvazazu/".
std::string SettingsFolder();

// Resolves the settings file: in the user's settings folder, "KVRTW%02u%02u.INI"
// (model number, device number - 1) in per-device mode, else the file name of
// defaultPath. flags & 0x10 deletes an existing file first. A missing file
// sets SettingsFileMissing and creates the folders. Keeps the path in
// g_SettingsPath and returns its length + 1.
int GetDeviceIniPath(const char* defaultPath, uint32_t flags);

// Loads the language library "KVRTW<code>.DLL" (code from "PageCode" of
// section "Common", else the user's default language) from the module's
// folder, else the first "KVRTW*<last two digits>.DLL" found there; keeps the
// code and the handle. Returns the handle (null when none was loaded).
plat::HINSTANCE__* LoadLanguageResourceDll();
// Frees the language library (module exit).
void FreeLanguageResourceDll();

// Offset in CurrentDeviceName where the model part begins: 7 plus the
// following spaces when it begins with "Korvane" (any case), else 0.
size_t SkipMakerPrefix();

// Splits "HKEY_...\sub\key" into its root key and subkey (every occurrence
// of the matched prefix removed). Nonzero when a root prefix matched; the
// outputs are untouched otherwise.
int ParseRegistryPath(const char* fullPath, std::string* subKey, plat::HKEY__** root);

// The REG_DWORD value named CurrentScannerName below fullPath, or def (with
// *defaultUsed set to 1) when the path, key or value is missing or of
// another type. defaultUsed may be null.
DWORD ReadRegistryDword(DWORD def, const char* fullPath, int* defaultUsed);
// Creates or opens fullPath and sets the value named CurrentScannerName;
// 1 when the key was opened and the value set, else 0.
int WriteRegistryDword(const char* fullPath, DWORD value);

// Stores the open scanner's address words (model id, host adapter, target)
// as the remembered scanner port.
void SavePrevUsedScannerPort();

// 1 when PaperSupply is the feeder and JobSeparation is set; else 0.
int IsAdfSelectedWithType();

// The cache mode of the page reading: 0 none, 1 read ahead, 2 RAM cache,
// 4 the scanner's memory.
WORD GetCacheMode();
// The mode GetCacheMode last answered; safe to read without the DS lock.
WORD LastCacheMode();
