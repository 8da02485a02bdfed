// The fields of the current model record under the names the scan-parameter
// code uses for them. The record's own definition is shared with the support
// library and names some fields after their use there; these accessors name
// them after their use here, so every rule reads one place.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"

namespace model {

inline const ScannerTableEntry& Row() { return CurrentModelRecord; }

inline WORD ModelId() { return Row().ModelId; }
inline WORD ModelKind() { return Row().FamilyCode; }             // byte 2
inline WORD ResolutionFlags() { return Row().ModelType; }        // byte 6: bits 0-1 Y follows X; 4 no duplex effects
inline DWORD SourceFlags() { return Row().SourceFlags; }         // byte 8
inline DWORD DuplexUnit() { return Row().DuplexCapable; }        // byte 12
inline WORD SideSettingKind() { return Row().SideCount; }        // byte 16
inline WORD ModelSubKind() { return Row().ImageProcessingMode; } // byte 38
inline WORD ScannerType() { return Row().BufferMode; }           // byte 40
inline DWORD LengthVariantKey() { return Row().BufferSizeValue; } // byte 46: key of the long-page length variant
inline WORD MaxResolution() { return Row().MaxResolution; }      // byte 60
inline DWORD ImageFlags() { return Row().ImageFlags; }           // byte 100
inline BYTE GammaFlags() { return Row().GammaFlags; }            // byte 104
inline DWORD OverscanSides() { return Row().AutoDetectMask; }    // byte 134
inline DWORD BackgroundDetection() { return Row().PageGuideSupport; }  // byte 142
inline WORD SpeedPriorityRead() { return Row().GrayForSpeedPriority; } // byte 150
inline DWORD BufferedRead() { return Row().ScannerMemoryCapable; }     // byte 152
inline WORD MultifeedFlags() { return Row().DoubleFeedFamily; }        // byte 156
inline DWORD BlankSkipSupport() { return Row().BlankSkipSupport; }     // byte 158
inline DWORD HardwareDeskew() { return Row().SizeDetectOptionA; }      // byte 162
inline DWORD SizeDetectKind() { return Row().SizeDetectOptionB; }      // byte 166
inline DWORD DropoutFlags() { return Row().DropoutFlags; }             // byte 170
inline DWORD ModelFlags208() { return Row().MaintenanceFlags; }        // byte 208
inline DWORD HardwareRotation() { return Row().HardwareRotationKind; } // byte 240
inline WORD SkewCheckSupport() { return Row().SkewCheckSupport; }      // byte 248
// Byte 244 bit 0: the model needs the white-level correction before a scan.
inline bool NeedsWhiteLevelCorrection() { return (Row().Field244 & 0x1) != 0; }
inline DWORD ModelFlags252() { return Row().ControlFlags; }            // byte 252: paper-detection flags
inline DWORD ModelFlags256() { return Row().ExtraFeatureFlags; }       // byte 256
inline DWORD GammaTable() { return Row().GammaTable; }                 // byte 290
inline DWORD ReadDepthEscape() { return Row().ReadDepthEscape; }       // byte 312
inline BYTE ResolutionRangeFlags() { return Row().ResolutionRangeFlags; }  // byte 322
// Byte 324 bit 1: the model reads whole lines only and counts a page by its size.
inline bool ReadsWholeLines() { return (Row().ImageInfoFlags & 0x2) != 0; }
// Byte 323 bit 0: the device's revision text decides its revision class;
// otherwise the model's own class (byte 356) holds.
inline bool RevisionClassFromText() { return (Row().Byte323 & 0x1) != 0; }
inline WORD OwnRevisionClass() { return Row().Word356; }
inline DWORD ModelFlags326() { return Row().CapabilityWord1; }
inline DWORD ModelFlags330() { return Row().CapabilityWord2; }  // the feature-flag word
inline DWORD ModelFlags334() { return Row().CapabilityWord3; }  // the second feature-flag word
inline BYTE WidthLimitFlags() { return static_cast<BYTE>(Row().WidthLimitFlags & 0xFF); }  // byte 338
inline DWORD SendCompressionState() { return Row().SendCompressionState; }                  // byte 368
inline DWORD MultiImageFlags() { return Row().MultiImageFlags; }                            // byte 390
inline const DWORD* ExtraCapabilities() { return Row().ExtendedFunctions; }                 // byte 394
inline bool DeviceToneTable() { return Row().PatternTable != nullptr; }                     // byte 418

// True when the model scans long pages: it names a long-page length variant
// (the key the support library also gates ICAP_EXT_LONGPAGE by), a memory
// table or a per-resolution long-page table.
inline bool SupportsLongPages() {
    return LengthVariantKey() != 0 || Row().MemoryTable[0] != 0 || Row().LongPageTable != nullptr;
}

// The maximum Y resolution of the model's resolution-limit record (its
// second i16), widened; 0 when the model has no such record.
inline LONG MaxYResolution() {
    const auto* limits = static_cast<const int16_t*>(Row().DeviceTables[0]);
    return limits ? static_cast<LONG>(limits[1]) : 0;
}

}  // namespace model
