// The fields of the current model record under the names the dialogs (the
// function, option, paper and image dialogs) use for them, and the few
// values the entry layer and the settings keep for these dialogs. The
// record names its fields after their use in the support library and the
// command layer, and the dialogs test other bits of the same words; every
// rule of the dialogs reads the field through one of these names, so a
// field's role is decided here once.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ModelTable.h"

#include <cstring>

namespace dlgmodel {

inline const ScannerTableEntry& Row() { return CurrentModelRecord; }

// Kinds and indexes.
inline WORD ScannerKind() { return Row().FamilyCode; }            // byte 2: 12, 13-16, 18 ...
// byte 38, the model's sub-kind and the layout of the image-processing word:
// 2-5 take the reduced threshold page, 3 limits the variance to 1-3.
inline WORD ModelKind() { return Row().ImageProcessingMode; }
inline WORD ModelIndex() { return Row().BufferMode; }             // byte 40: row of the paper tables
inline DWORD SourceFlags() { return Row().SourceFlags; }          // byte 8: bit 0 flatbed
inline DWORD DuplexCapability() { return Row().DuplexCapable; }   // byte 12
inline WORD DuplexKind() { return Row().SideCount; }              // byte 16: 2 separate sides
inline DWORD LongPageKind() { return Row().BufferSizeValue; }     // byte 46: also the long-length key
inline WORD MinResolution() { return Row().MinResolution; }
inline WORD MaxResolution() { return Row().MaxResolution; }

// Word sets of feature bits.
inline DWORD CapabilityWord() { return Row().CapabilityWord1; }   // byte 326
inline DWORD FeatureFlags() { return Row().MaintenanceFlags; }    // byte 208: bits 3 and 9 the reverse rules
inline DWORD FeatureFlags2() { return Row().CapabilityWord2; }    // byte 330
// byte 334, also the flag word: 0x100 white level follower locked to
// Disable, 0x400 custom colours, 0x4000, 0x100000 carrier-sheet rules,
// 0x1000000 three custom colours.
inline DWORD OptionWord() { return Row().CapabilityWord3; }
inline DWORD FlagWord() { return Row().CapabilityWord3; }
// The option byte is the option word's low byte: bit 0x4 the ultrasonic
// multifeed check, 0x40 the flatbed rules of model index 20; the
// grayscale-200 option of scanner kind 3 is read as its bit 0x80. The
// compression option test of the scan layer (IsModelOptionBit) reads the
// compression byte 94 instead.
inline BYTE OptionByte() { return static_cast<BYTE>(OptionWord() & 0xFF); }
inline WORD JpegOptionWord() { return Row().CompressionCaps; }    // byte 94: bits 0x80 and 0x100
inline DWORD OptionWord2() { return Row().WidthLimitFlags; }      // byte 338: bit 4 the 10.24-inch width
inline DWORD ColourSelectWord() { return Row().ToneFlags; }       // byte 90: bits 1, 3, 4 and 23

// Detection, feeding and job words.
inline DWORD DetectionFlags() { return Row().AutoDetectMask; }    // byte 134
inline DWORD BatchWord() { return Row().JobSeparationSupport; }   // byte 138
inline DWORD PageSizeWord() { return Row().PageGuideSupport; }    // byte 142
inline DWORD PanelKind() { return Row().ButtonStatusKind; }       // byte 146
inline WORD QualityWord() { return Row().GrayForSpeedPriority; }  // byte 150
inline DWORD ScannerMemoryWord() { return Row().ScannerMemoryCapable; }  // byte 152
inline WORD MultifeedCaps() { return Row().DoubleFeedFamily; }    // byte 156
inline DWORD BlankPageWord() { return Row().BlankSkipSupport; }   // byte 158
inline DWORD DeskewWord() { return Row().SizeDetectOptionA; }     // byte 162
inline DWORD DeskewSizeWord() { return Row().SizeDetectOptionB; } // byte 166
// byte 170: bit 3 white, 4 none, 14 custom colours, 15 panel setting.
inline DWORD DropoutWord() { return Row().DropoutFlags; }
inline WORD OverSkewWord() { return Row().SkewCheckSupport; }     // byte 248
inline WORD CacheModeWord() { return Row().MemoryReadFlags; }     // byte 250: 128 no cache choice
inline DWORD PrePickWord() { return Row().ExtraFeatureFlags; }    // byte 256: bit 0
inline WORD PanelVariant() { return Row().Word186; }              // byte 186
// The automatic-feature word (byte 114, the one word of bytes 105-121 the
// source reads): bits 0-1 the device's own size detection, bit 7 colour
// with the detections. It is a word of its own beside the detection flags
// of byte 134, whose bit 0x80 is the black-background end-of-page kind.
inline DWORD AutoFeatureWord() { return Row().Field114; }
// The speed-option word and the long-length word: no layout of the record
// gives them a place, and bytes 362 and 262 are the JPEG level table and
// the end-padding flag, so they are kept in the record's reserved bytes at
// 430 and 434, which no model row fills (0: no speed option, no long length).
inline DWORD ReservedWord(size_t offset) {
    DWORD v = 0;
    std::memcpy(&v, Row().Reserved430 + offset, sizeof v);
    return v;
}
inline DWORD SpeedOptionWord() { return ReservedWord(0); }        // byte 430
inline DWORD LongLengthWord() { return ReservedWord(4); }         // byte 434

// Imprinter words.
inline WORD ImprinterPositionKind() { return Row().EndorserFlags; }  // byte 122
inline WORD ImprinterType() { return Row().ImprinterSupport; }       // byte 128
inline WORD ImprinterSide() { return Row().ImprinterSides; }         // byte 132
inline WORD ImprinterMaxChars() { return Row().ImprinterRange[0]; }  // byte 124
inline WORD DirectionFlags() { return Row().Word130; }               // byte 130: bit 0x2 bottom to top
inline WORD FontFlags() { return Row().ImprinterFlags; }             // byte 354

// The image words of the advanced image dialog and its pages.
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
// Non-zero: the white level follower is supported (byte 96).
inline DWORD WlfSupport() { return Row().BackgroundSupport; }
inline bool Option(DWORD mask) { return (OptionWord() & mask) != 0; }
inline bool WlfLocked() { return Option(0x100); }
inline bool ReverseRule3() { return (FeatureFlags() & 0x8) != 0; }
inline bool ReverseRule9() { return (FeatureFlags() & 0x200) != 0; }
// The gamma flags (byte 104): bit 4 preset gamma kept for grey, 5 custom-gamma
// fallback, 7 preset gamma for colour and Bright.
inline BYTE GammaFlags() { return Row().GammaFlags; }
inline bool GammaFlag(int bit) { return ((GammaFlags() >> bit) & 1) != 0; }
// Non-zero: the model keeps tone tables (byte 290).
inline DWORD ToneCapability() { return Row().GammaTable; }
inline bool ColourSelectionAllowed() { return (ColourSelectWord() & 0x2) != 0; }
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

// The two high-resolution words (bytes 212 and 118).
inline DWORD HighResolutionWord1() { return Row().Reserved212; }
inline DWORD HighResolutionWord2() {
    DWORD v;
    std::memcpy(&v, Row().Bytes118, sizeof v);
    return v;
}
// The model's nine default resolution presets (bw, gray, colour for Best,
// Better and Normal); null when the model gives none.
inline const WORD* DefaultPresets() { return static_cast<const WORD*>(Row().Table350); }
// The 1200-dpi option: bit 0x20 of the option word (byte 334), which the
// support library sets for models above 600 dpi that offer nothing between
// 600 and 1200 dpi (bit 0x20 of byte 326 is a message rule). The
// grayscale-200 option: option byte bit 0x80.
inline bool Has1200DpiOption() { return (OptionWord() & 0x20) != 0; }
inline bool HasGray200Option() { return (OptionByte() & 0x80) != 0; }

// A capability id in the model's extra-capability list.
inline bool Listed(DWORD id) {
    const DWORD* list = Row().ExtendedFunctions;
    if (!list) return false;
    for (DWORD i = 0; i < list[0]; ++i)
        if (list[1 + i] == id) return true;
    return false;
}

// The long-length override of the settings loader: the model's long pages
// may take the long-length table's length. The settings of this build set
// no such override.
inline bool LongLengthOverride() { return false; }

// A device is open: the support library is bound and holds a device.
inline bool DeviceOpen() { return IsSupportDllBound() && DeviceHandle != nullptr; }

}  // namespace dlgmodel
