// The fields of the current model record under the names the function,
// option and paper dialogs use for them, and the few values the entry layer
// and the settings keep for these dialogs. The record names its fields
// after their use in the support library and the command layer; every rule
// of the dialogs reads the field through one of these names, so a field's
// role is decided here once.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ModelTable.h"

#include <cstring>

namespace dlgmodel {

inline const ScannerTableEntry& R() { return CurrentModelRecord; }

// Kinds and indexes.
inline WORD ScannerKind() { return R().FamilyCode; }            // byte 2: 12, 13-16, 18 ...
inline WORD ModelKind() { return R().ImageProcessingMode; }     // byte 38: the model's sub-kind
inline WORD ModelIndex() { return R().BufferMode; }             // byte 40: row of the paper tables
inline DWORD SourceFlags() { return R().SourceFlags; }          // byte 8: bit 0 flatbed
inline DWORD DuplexCapability() { return R().DuplexCapable; }   // byte 12
inline WORD DuplexKind() { return R().SideCount; }              // byte 16: 2 separate sides
inline DWORD LongPageKind() { return R().BufferSizeValue; }     // byte 46: also the long-length key
inline WORD MinResolution() { return R().MinResolution; }
inline WORD MaxResolution() { return R().MaxResolution; }

// Word sets of feature bits.
inline DWORD CapabilityWord() { return R().CapabilityWord1; }   // byte 326
inline DWORD FeatureFlags() { return R().MaintenanceFlags; }    // byte 208
inline DWORD FeatureFlags2() { return R().CapabilityWord2; }    // byte 330
inline DWORD OptionWord() { return R().CapabilityWord3; }       // byte 334 (also the flag word)
inline DWORD FlagWord() { return R().CapabilityWord3; }
inline BYTE OptionByte() { return static_cast<BYTE>(R().CompressionCaps & 0xFF); }  // byte 94
inline WORD JpegOptionWord() { return R().CompressionCaps; }    // bits 0x80 and 0x100
inline DWORD OptionWord2() { return R().WidthLimitFlags; }      // byte 338: bit 4 the 10.24-inch width
inline DWORD ColourSelectWord() { return R().ToneFlags; }       // byte 90: bits 3, 4 and 23

// Detection, feeding and job words.
inline DWORD DetectionFlags() { return R().AutoDetectMask; }    // byte 134
inline DWORD BatchWord() { return R().JobSeparationSupport; }   // byte 138
inline DWORD PageSizeWord() { return R().PageGuideSupport; }    // byte 142
inline DWORD PanelKind() { return R().ButtonStatusKind; }       // byte 146
inline WORD QualityWord() { return R().GrayForSpeedPriority; }  // byte 150
inline DWORD ScannerMemoryWord() { return R().ScannerMemoryCapable; }  // byte 152
inline WORD MultifeedCaps() { return R().DoubleFeedFamily; }    // byte 156
inline DWORD BlankPageWord() { return R().BlankSkipSupport; }   // byte 158
inline DWORD DeskewWord() { return R().SizeDetectOptionA; }     // byte 162
inline DWORD DeskewSizeWord() { return R().SizeDetectOptionB; } // byte 166
inline DWORD DropoutWord() { return R().DropoutFlags; }         // byte 170
inline WORD OverSkewWord() { return R().SkewCheckSupport; }     // byte 248
inline WORD CacheModeWord() { return R().MemoryReadFlags; }     // byte 250: 128 no cache choice
inline DWORD PrePickWord() { return R().ExtraFeatureFlags; }    // byte 256: bit 0
inline WORD PanelVariant() { return R().Word186; }              // byte 186
inline DWORD AutoFeatureWord() { return R().Field114; }         // byte 114: bit 7 colour
inline DWORD SpeedOptionWord() { return R().Field362; }         // byte 362
inline DWORD LongLengthWord() { return R().EndPadding; }        // byte 262

// Imprinter words.
inline WORD ImprinterPositionKind() { return R().EndorserFlags; }  // byte 122
inline WORD ImprinterType() { return R().ImprinterSupport; }       // byte 128
inline WORD ImprinterSide() { return R().ImprinterSides; }         // byte 132
inline WORD ImprinterMaxChars() { return R().ImprinterRange[0]; }  // byte 124
inline WORD DirectionFlags() { return R().Word130; }               // byte 130: bit 0x2 bottom to top
inline WORD FontFlags() { return R().ImprinterFlags; }             // byte 354

// The two high-resolution words (bytes 212 and 118).
inline DWORD HighResolutionWord1() { return R().Reserved212; }
inline DWORD HighResolutionWord2() {
    DWORD v;
    std::memcpy(&v, R().Bytes118, sizeof v);
    return v;
}
// The model's nine default resolution presets (bw, gray, colour for Best,
// Better and Normal); null when the model gives none.
inline const WORD* DefaultPresets() { return static_cast<const WORD*>(R().Table350); }
// The 1200-dpi option (capability word bit 0x20) and the grayscale-200
// option (option byte bit 0x80).
inline bool Has1200DpiOption() { return (CapabilityWord() & 0x20) != 0; }
inline bool HasGray200Option() { return (OptionByte() & 0x80) != 0; }

// A capability id in the model's extra-capability list.
inline bool Listed(DWORD id) {
    const DWORD* list = R().ExtendedFunctions;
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
