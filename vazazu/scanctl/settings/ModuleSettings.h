// Global values of the settings file and of the page-reading code that the
// scan-parameter and capability code reads. The settings key table loads
// them from the settings file; each starts at the default written here (the
// value a missing key gives).
#pragma once

#include "platform/base/Types.h"

struct ModuleSettingValues {
    DWORD GrayReadMode = 0;      // "GRAYREADMODE": bits 0x1, 0x4, 0x20000000, 0x40000000
    WORD DefaultDoubleFeed = 0;  // "DefaultDoubleFeed"
    WORD InformMFOccurred = 0;   // "InformMFOccurred"
    WORD AutoRotate = 0;         // "AutoRotate": automatic rotation offered
    WORD DefaultFilter = 0;      // "DefaultFilter": the filter when the library reports none
    WORD LongPageSwitch = 0;     // the long-page switch of the page reading
    WORD EditedSlotIndex = 0;    // the slot the dialog edits: 0-2 sides (2 the back side), 3-6 multi-image slots
    WORD OldCapCompression = 0;  // "OldCapCompression"
    WORD EndorseSync = 0;        // endorser setting "EndorseSync"
    WORD AdfDocModeTmp = 0;      // the feeder document mode of the page reading
    WORD ReportedPaperSize = 0xFFFF;  // paper code the device reported at the page-reading start (0xFFFF: none)
};
ModuleSettingValues& ModuleSettings();

// The endorser settings that the printer capabilities write: the record
// (the settings keys' storage) and its two copies, the source's imprinter
// settings records that the scan start reads. The settings load copies the
// imprinter block into the copies; the capabilities write all three.
struct EndorserSettingRecord {
    WORD EndorseSurface = 0;
    WORD EnableEndorse = 0;
    char EndorseString[87] = {};  // at most 86 characters and the terminating zero
    // The imprinter block's values as the copies hold them.
    DWORD InitialCount = 0;
    WORD CounterStep = 0;
    WORD CounterMode = 0;
    WORD EndorseFont = 0;
    WORD EndorseDirect = 0;
    WORD StringLength = 0;
    WORD SideFlag = 0;  // the model's imprinter sides
    WORD Unit = 0;      // the measurement unit of the settings (0 inch, 1 mm, 2 pixel)
};
inline constexpr int kEndorserSettingCopies = 3;
EndorserSettingRecord* EndorserSettings();  // kEndorserSettingCopies records

// The packed read-settings record that the support library receives with
// SC_Escape(2): it reads the read block sizes (writing 0x80000 into each that
// is 0), keeps the model flag and the gamma-brightness mode. Only the fields
// the library reads are named.
#pragma pack(push, 1)
struct ReadSettingsBlock {
    DWORD LoadedAsLibrary;  // 0
    BYTE reserved4[38];
    DWORD ReadBufSizeMono;   // 42: read block size of 1-bit reads
    DWORD ReadBufSizeGray;   // 46
    DWORD ReadBufSizeColor;  // 50
    DWORD AsyncReadStep;     // 54
    BYTE reserved58[873];
    DWORD ModelFlag;        // 931: 1 when the model's tone word has 0x800000
    BYTE reserved935[6];
    WORD GammaBrightMode;   // 941
};
#pragma pack(pop)
static_assert(sizeof(ReadSettingsBlock) == 943);
ReadSettingsBlock& ReadSettings();
