// The words of the current model record as the image dialogs name them.
// The record is shared with the support library and its fields carry the
// names of their use there; the dialogs test other bits of the same words,
// so each accessor says which field it reads.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"

#include <cstring>

namespace dlgmodel {

inline const ScannerTableEntry& Row() { return CurrentModelRecord; }

// The scanner kind (byte 2): kinds 12 and 15 have rules of their own.
inline WORD ScannerKind() { return Row().FamilyCode; }
// The model kind (byte 38, the layout of the image-processing word):
// 2-5 take the reduced threshold page, 3 limits the variance to 1-3.
inline WORD ModelKind() { return Row().ImageProcessingMode; }
// The feature word (byte 100): bit 0 automatic separation, 1 edge
// extraction, 2 reverse, 3 mirror, 4 emphasis levels, 5 smoothing, 6 gamma
// pattern, 7 SEE, 8 colour, 9 noise removal on the reduced threshold page.
inline DWORD FeatureWord() { return Row().ImageFlags; }
inline bool Feature(int bit) { return ((FeatureWord() >> bit) & 1) != 0; }
inline bool ColourCapable() { return Feature(8); }
// The two image-processing (STVQ) words (bytes 22 and 26) and the
// floating-slice word after them (byte 30).
inline DWORD FilterWord1() { return Row().OptionBoard; }
inline DWORD FilterWord2() { return Row().SeeCapable; }
inline DWORD FloatingSliceWord() { return Row().Reserved30; }
// The dropout word (byte 170): bit 3 white, 4 none, 14 custom colours, 15 panel setting.
inline DWORD DropoutWord() { return Row().DropoutFlags; }
// The duplex kind (byte 16): 2 the sides carry settings of their own.
inline WORD DuplexKind() { return Row().SideCount; }
// Non-zero: the white level follower is supported (byte 96).
inline DWORD WlfSupport() { return Row().BackgroundSupport; }
// The flag and option word (byte 334): 0x100 white level follower locked to
// Disable, 0x400 custom colours, 0x4000, 0x100000 carrier-sheet rules,
// 0x1000000 three custom colours.
inline DWORD OptionWord() { return Row().CapabilityWord3; }
inline bool Option(DWORD mask) { return (OptionWord() & mask) != 0; }
inline bool WlfLocked() { return Option(0x100); }
// The feature flags (byte 208): bits 3 and 9 the reverse rules.
inline DWORD FeatureFlags() { return Row().MaintenanceFlags; }
inline bool ReverseRule3() { return (FeatureFlags() & 0x8) != 0; }
inline bool ReverseRule9() { return (FeatureFlags() & 0x200) != 0; }
// The gamma flags (byte 104): bit 4 preset gamma kept for grey, 5 custom-gamma
// fallback, 7 preset gamma for colour and Bright.
inline BYTE GammaFlags() { return Row().GammaFlags; }
inline bool GammaFlag(int bit) { return ((GammaFlags() >> bit) & 1) != 0; }
// Non-zero: the model keeps tone tables (byte 290).
inline DWORD ToneCapability() { return Row().GammaTable; }
// The colour-select word (byte 90): bit 1 colour selection allowed.
inline DWORD ColourSelectWord() { return Row().ToneFlags; }
inline bool ColourSelectionAllowed() { return (ColourSelectWord() & 0x2) != 0; }
// The automatic-feature word (byte 134): bits 0-1 device size detection.
inline DWORD AutoFeatureWord() { return Row().AutoDetectMask; }
// The long-page kind (byte 46), also the key of the long-length table.
inline DWORD LongPageKind() { return Row().BufferSizeValue; }
// The output-mode flags (byte 390): bit 5 excludes the output codes 19-21,
// 26-28 and 45-50, bit 6 the codes 3-18.
inline DWORD OutputModeFlags() { return Row().MultiImageFlags; }

// The gamma record (the model's default tone record, byte 270): its flag
// (word 6) and the gamma of the Bright pattern in tenths (word 15).
inline WORD GammaRecordWord(int index) {
    const void* record = Row().DefaultTables[1];
    if (!record) return 0;
    WORD value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(record) + 2 * index, sizeof value);
    return value;
}
inline bool GammaRecordFlag() { return GammaRecordWord(6) != 0; }
inline WORD BrightGammaTenths() { return GammaRecordWord(15); }

// The grey and colour resolution records: the device tables at byte 216
// are one record per image mode in the order of the default tone tables at
// byte 266 (black and white threshold, halftone, black and white, bit-depth
// reduction, grey, colour), so grey is the fifth and colour the sixth. The
// first word of a record is set when a custom resolution is not allowed.
inline bool CustomResolutionRefused(int table) {
    const void* record = Row().DeviceTables[table];
    if (!record) return false;
    WORD flag = 0;
    std::memcpy(&flag, record, sizeof flag);
    return flag != 0;
}
inline bool GrayCustomResolutionRefused() { return CustomResolutionRefused(4); }
inline bool ColourCustomResolutionRefused() { return CustomResolutionRefused(5); }

}  // namespace dlgmodel
