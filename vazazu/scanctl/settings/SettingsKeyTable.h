// The settings key table: every setting that a settings file can hold, with
// its id, INI key, the field that holds it, its value type, its section and
// the sides it applies to; the blocks of process-wide options that the table
// points into; the section readers; the per-slot error list; the commit of
// the edited settings and the switching of the edited slot.
#pragma once

#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImageSlotParam;
struct ImageSlotParamEx;
struct FoundScannerEntry;

// Value types of a row.
inline constexpr uint16_t kSettingInt16Marked = 1;  // 16-bit, -9999 marks a missing value (no row uses it)
inline constexpr uint16_t kSettingInt16 = 4;
inline constexpr uint16_t kSettingInt32 = 5;
inline constexpr uint16_t kSettingReal = 7;
inline constexpr uint16_t kSettingText = 12;

// Scope bits of a row.
inline constexpr uint16_t kScopeCommon = 0x01;  // lives in section "Common"; else in the slot's section
inline constexpr uint16_t kScopeFront = 0x10;   // front slot and the two front multi-image slots
inline constexpr uint16_t kScopeBack = 0x20;    // back slot and the two back multi-image slots

// The record a row's field lies in.
enum class SettingTarget : uint8_t {
    Slot,          // the working ImageSlotParam (or the slot being read)
    SlotEx,        // the working ImageSlotParamEx (or the slot being read)
    Imprinter,     // ImprinterSettings()
    Endorser,      // EndorserSettings()[0]: the endorser fields the printer capabilities share
    LutNames,      // LutNames()
    Options,       // SourceOptions()
    ModuleValues,  // ModuleSettings()
    ReadBlock,     // ReadSettings(): the block handed to the support library
};

// One row of the settings key table.
struct SettingsKeyRow {
    int32_t id;        // 999 ends the table; several rows may share an id
    const char* key;   // compared without case when read
    SettingTarget target;
    uint16_t offset;   // of the field in its record
    uint16_t size;     // of the field (text fields: terminator included)
    uint16_t type;     // kSetting*
    uint16_t scope;    // kScope*
};

// The table, ended by a row whose id is 999 (and whose key is null).
extern const SettingsKeyRow SettingsKeyTable[];
inline constexpr int kSettingsKeyRowCount = 345;
inline constexpr int32_t kSettingsTableEnd = 999;

// The field of a row in the working records and the process-wide blocks.
void* SettingsKeyStorage(const SettingsKeyRow& row);
// The same with the slot fields taken from the given pair.
void* SettingsKeyStorageIn(const SettingsKeyRow& row, ImageSlotParam& slot, ImageSlotParamEx& ex);

// The key name of the first row with the id; null when none.
const char* FindIdName(int32_t id);

// The source's process-wide options that the table holds (the single
// options among them are marked).
struct SourceOptionsBlock {
    WORD OutIniErrMsg;
    WORD Adf2FBCropEnable;
    WORD PrevDllLoad;
    WORD OldDeviceOnline;  // single option
    WORD MltOldSeq;
    WORD InformCloseRequest;  // single option
    DWORD ErrMsgShowTime;  // single option
    WORD InformJobControl;  // single option
    WORD DeviceEventSyncHw;
    WORD DeviceEventStackSize;
    WORD BlackBkThreshold;
    WORD DetectSizeAdjust;
    WORD BorderDetectionOpt;
    char CropAccParams0[64];
    char CropAccParams1[64];
    char CropAccParams2[64];
    char CropAccParams3[64];
    WORD JpegColFormat;
    DWORD SetupMemXferMin;
    DWORD SetupMemXferMax;
    DWORD SetupMemXferPrefer;
    WORD EnableDialogPos;
    DWORD SrcDialogXPos;
    DWORD SrcDialogYPos;
    DWORD SmpDialogXPos;
    DWORD SmpDialogYPos;
    DWORD MltDialogXPos;
    DWORD MltDialogYPos;
    WORD EnableIndicatorPos;
    DWORD IndicatorXPos;
    DWORD IndicatorYPos;
    DWORD IndicatorOffset;
    WORD DefaultShowIndicator;
    WORD CancelMode;
    WORD ColorMatrix;
    WORD AfterAdfPaperChk;
    WORD BrightnessMode;
    WORD ThresholdMode;
    WORD MNDRBrightnessMode;
    WORD MNDRThresholdMode;
    WORD ModifyProductID;
    WORD CropBoundaryMode;
    DWORD ControlCode;
    WORD DropoutRateFrontR;
    WORD DropoutRateFrontG;
    WORD DropoutRateFrontB;
    WORD DropoutRateBackR;
    WORD DropoutRateBackG;
    WORD DropoutRateBackB;
    WORD MNDRGamma;
    WORD DropOutSpeed;
    WORD BitOrderCodes;
    WORD Group31DPadEOL;
    WORD NoWarnUndefImg;
    WORD CacheErrorMode;
    WORD SupplySuffix;
    WORD OldSupportedCaps;  // single option
    WORD OwnRotate;
    WORD IsSupportFBCombine;
    char NotDisplayErrorNumbers[255];
    WORD IsCDTGrayoutMode;
    WORD RealCropSize;
    WORD PreRQMXAfterCrop;
    WORD MemoryXferRetry;
    WORD NoChkSizeMode;
    WORD IsNotRGBCommon;
    WORD IsGammaCenti;
};
SourceOptionsBlock& SourceOptions();

// The imprinter settings of the table that the endorser record does not hold.
struct ImprinterSettingsBlock {
    DWORD EndorseYOffset;
    WORD EndorseDirect;
    DWORD InitialCount;
    WORD CounterStep;
    WORD CounterMode;
    WORD EndorseFont;
    WORD EndorseBoldFont;
};
ImprinterSettingsBlock& ImprinterSettings();

// The eight LUT file names, of which the first four are DownloadLut1-4.
struct LutNameBlock {
    char names[8][256];
};
LutNameBlock& LutNames();

// ---- Section readers ----

// A section read whole: "key=value" texts, each ended by a zero byte, an
// empty text at the end. Empty when the file or section is missing.
std::vector<char> ReadProfileSection(const char* section, const char* file);

// The readers below scan at most bufferSize bytes of a section buffer and
// stop at its empty text, so a list cut short is never read past its end.

// The value of the first entry whose name is key (without case) followed by
// '=' into out (at most outSize - 1 characters); the default when none.
// A null key copies the default and answers 0; a null buffer copies the
// default and answers its length. Answers the length copied.
size_t FindIniKeyValue(const char* buffer, size_t bufferSize, const char* key, const char* def, char* out,
                       size_t outSize);
// The value as a decimal integer (leading blanks, optional sign, digits up
// to the first other character); def when buffer, section or key is absent
// or no entry matches.
int32_t FindIniKeyInt(const char* buffer, size_t bufferSize, const char* section, const char* key, int32_t def);
// The value as an unsigned decimal number. Empty: def, *wellFormed 1.
// Characters after the number (or no number): def, *wellFormed 0.
uint32_t ReadKeyUInt(const char* buffer, size_t bufferSize, const char* section, const char* key, uint32_t def,
                     int* wellFormed);
// The same rule on a value read through the profile interface.
uint32_t ReadIniUInt(int* wellFormed, uint32_t def, const char* section, const char* key, const char* file);

// ---- Error list ----

inline constexpr int kIniErrorListSize = 160;
struct IniErrorList {
    int32_t count = 0;
    int32_t cursor = 0;
    int32_t ids[kIniErrorListSize] = {};
};
// Appends an id; false when the list is full (the id is dropped).
bool AppendIniError(IniErrorList& list, int32_t id);

// Shows one warning box per replaced value (message 4003 with the key name)
// when OutErrorMsg and OutIniErrMsg are both on.
void ShowInvalidIniValueMessage(IniErrorList& list);

// ---- Commit and slot switching ----

// Commits the edited settings into the slot stores (no key is written) and,
// unless mode & 2, refreshes the last committed settings. The name is not
// used; file (else the current settings file) loses a read-only mark.
// Always 1.
int CommitEditedSettings(int mode, const char* name, const char* file);

// Copies the side stores, the imprinter settings and the multi-image slots
// into the last committed settings.
void RefreshCommittedSnapshot();

// The model row the settings are loaded for when none has been chosen: the
// selected model number is first marked as none, then the first row of the
// device table gives it its model number. Returns that row.
FoundScannerEntry* SelectDefaultModelEntry();
// Switches the working records to another slot (0 front, 1 back, 2 both
// alike, 3-6 multi-image slots, 7 and 8 the carrier-sheet backups).
void SelectEditedSlot(WORD slot);
// Stores the working records into a slot; 1 when something was stored.
int StoreEditedSlot(WORD slot);

// The imprinter part of the last committed settings (the slot parts are the
// Saved* records of ImageSlotParam.h).
extern ImprinterSettingsBlock SavedImprinterSettings;
extern EndorserSettingRecord SavedEndorserSettings;

// Rotation codes and angles: 1 = 90, 2 = -90, 3 = 180 degrees.
double RotationCodeToAngle(WORD code);
WORD RotationAngleToCode(double degrees);
