// ScannerTableEntry: the per-model record of the support library's model
// table. The record is shared by the support library and scanctl: the
// library selects a row with CAP_GetScannerTablePtr, scanctl keeps a copy of
// all but its last byte and reads its fields directly. This header is the one
// definition both sides compile against; it includes nothing but the fixed
// width types.
//
// The record is packed. Its byte positions are those of the model table with
// 32-bit pointers (467 bytes, nineteen pointer fields). The pointer fields
// point into the library's own data and are native pointers here, so every
// offset after the first pointer (byte 216) grows by 4 bytes per pointer
// before it on a 64-bit build; the checks below spell that out field by field.
//
// Fields that only scanctl and the command layer read carry the names of
// their use there; the capability classes read the model id, family code,
// continuous-resolution flags (22, 26), maximum-document class (40), feeder
// length (54), resolutions (58-62, 384, 442), bit words 134, 170, 326, 330,
// 334, the extended function list (394) and byte 460.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

#pragma pack(push, 1)
struct ScannerTableEntry {
    WORD ModelId;                  // 0: model id; 0xFFFF ends the table
    WORD FamilyCode;               // 2: 99 in the generic ending row
    WORD ProductCode;              // 4: device product id
    WORD ModelType;                // 6: resolution and duplex rules of scanctl
    DWORD SourceFlags;             // 8: flatbed and feeder kinds
    DWORD DuplexCapable;           // 12
    WORD SideCount;                // 16
    DWORD GraySupport;             // 18
    DWORD OptionBoard;             // 22: also continuous-resolution flag A (non-zero: a range)
    DWORD SeeCapable;              // 26: also continuous-resolution flag B (non-zero: a range)
    DWORD Reserved30;              // 30
    LONG MemorySizeMB;             // 34: -1 = ask the device
    WORD ImageProcessingMode;      // 38
    WORD BufferMode;               // 40: also the maximum-document class (row of the size table)
    DWORD WidthVariantKey;         // 42
    DWORD BufferSizeValue;         // 46
    DWORD CarrierSheetWidth;       // 50: 1/1200 inch
    DWORD MaxLengthOverride;       // 54: maximum feeder length, 1/1200 inch (0: the size table's)
    WORD MinResolution;            // 58: dpi
    WORD MaxResolution;            // 60: dpi
    WORD BaseResolution;           // 62: base of the scaling capabilities, native resolution, dpi
    WORD ResolutionPair;           // 64: none-dropout maximum resolution
    WORD ColorMaxResolution;       // 66
    WORD Reserved68[3];            // 68: 0x00FF each
    WORD HalftonePatternCount;     // 74
    DWORD ErrorDiffusion;          // 76
    WORD DitherDownloadSupport;    // 80
    WORD Words82[4];               // 82
    DWORD ToneFlags;               // 90
    WORD CompressionCaps;          // 94
    DWORD BackgroundSupport;       // 96
    DWORD ImageFlags;              // 100
    BYTE GammaFlags;               // 104: bit 7 alternative default gamma column
    BYTE Bytes105[9];              // 105
    DWORD Field114;                // 114
    BYTE Bytes118[4];              // 118
    WORD EndorserFlags;            // 122: printer and endorser value
    WORD ImprinterRange[2];        // 124
    WORD ImprinterSupport;         // 128: printer and endorser value
    WORD Word130;                  // 130
    WORD ImprinterSides;           // 132
    DWORD AutoDetectMask;          // 134: MODE SELECT page 0x3C bytes; 0x02/0x800 undefined image size
    DWORD JobSeparationSupport;    // 138
    DWORD PageGuideSupport;        // 142
    DWORD ButtonStatusKind;        // 146
    WORD GrayForSpeedPriority;     // 150
    DWORD ScannerMemoryCapable;    // 152
    WORD DoubleFeedFamily;         // 156
    DWORD BlankSkipSupport;        // 158
    DWORD SizeDetectOptionA;       // 162
    DWORD SizeDetectOptionB;       // 166
    DWORD DropoutFlags;            // 170: model capability word B (filters)
    DWORD SleepModeSupport;        // 174
    DWORD InterlaceKind;           // 178
    DWORD FirstReadDateSupport;    // 182
    WORD Word186;                  // 186
    DWORD ReadReverse[4];          // 188
    DWORD ReverseOrderWord;        // 204
    DWORD MaintenanceFlags;        // 208: EEPROM forms and maintenance diagnostics
    DWORD Reserved212;             // 212
    const void* DeviceTables[6];   // 216: resolution-limit record first
    DWORD HardwareRotationKind;    // 240
    DWORD Field244;                // 244
    WORD SkewCheckSupport;         // 248
    WORD MemoryReadFlags;          // 250
    DWORD ControlFlags;            // 252
    DWORD ExtraFeatureFlags;       // 256
    WORD DescriptorFormat;         // 260
    DWORD EndPadding;              // 262
    const void* DefaultTables[6];  // 266: default tone tables per image mode
    DWORD GammaTable;              // 290
    WORD DrainLength;              // 294
    DWORD PaperLeftReport;         // 296
    DWORD EndScanAfterCancel;      // 300
    WORD EndOfPageKind;            // 304
    WORD NoObjectPosition;         // 306
    DWORD DrainAfterCancel;        // 308
    DWORD ReadDepthEscape;         // 312
    DWORD ReadFlags;               // 316
    WORD MemoryKind;               // 320
    BYTE ResolutionRangeFlags;     // 322
    BYTE Byte323;                  // 323
    BYTE ImageInfoFlags;           // 324
    BYTE Byte325;                  // 325
    DWORD CapabilityWord1;         // 326: model option word
    DWORD CapabilityWord2;         // 330
    DWORD CapabilityWord3;         // 334: model feature word
    DWORD WidthLimitFlags;         // 338
    DWORD AdfDocModeFlags;         // 342
    LONG MaxWidthUnits;            // 346
    const void* Table350;          // 350
    WORD ImprinterFlags;           // 354
    WORD Word356;                  // 356
    DWORD ImprinterPresent;        // 358
    DWORD Field362;                // 362
    WORD MultiImageOption;         // 366: bit 0
    DWORD SendCompressionState;    // 368
    LONG MaxLengthUnits;           // 372
    DWORD FlatbedWidth;            // 376
    DWORD FlatbedLength;           // 380
    WORD DefaultResolution;        // 384: dpi
    DWORD FixedMaxWidth;           // 386
    DWORD MultiImageFlags;         // 390
    const DWORD* ExtendedFunctions;  // 394: {count, count ids with bit 31 set}; may be null
    DWORD MemoryTable[4];          // 398: also the long-page lengths (398, 402) and limits (406, 410)
    const void* LongPageTable;     // 414
    const void* PatternTable;      // 418
    DWORD Field422;                // 422
    const void* Table426;          // 426
    BYTE Reserved430[12];          // 430
    WORD ResolutionDefault;        // 442: alternative maximum resolution, dpi
    const void* Tables444[2];      // 444
    DWORD Reserved452[2];          // 452
    BYTE Byte460;                  // 460
    BYTE Reserved461[3];           // 461
    WORD TrailingWord;             // 464
    BYTE TrailingByte;             // 466
};
#pragma pack(pop)

namespace scanner_table_layout {

// Bytes every pointer field adds on this platform beyond its 4 bytes.
inline constexpr size_t kPointerGrowth = sizeof(void*) - 4;

// The platform offset of a field at `offset` of the 32-bit layout with
// `pointers` pointer fields before it.
constexpr size_t At(size_t offset, size_t pointers) { return offset + pointers * kPointerGrowth; }

}  // namespace scanner_table_layout

#define KORVANE_TABLE_FIELD(field, offset, pointers) \
    static_assert(offsetof(ScannerTableEntry, field) == scanner_table_layout::At(offset, pointers), #field)
KORVANE_TABLE_FIELD(ModelId, 0, 0);
KORVANE_TABLE_FIELD(FamilyCode, 2, 0);
KORVANE_TABLE_FIELD(ProductCode, 4, 0);
KORVANE_TABLE_FIELD(ModelType, 6, 0);
KORVANE_TABLE_FIELD(SourceFlags, 8, 0);
KORVANE_TABLE_FIELD(DuplexCapable, 12, 0);
KORVANE_TABLE_FIELD(SideCount, 16, 0);
KORVANE_TABLE_FIELD(GraySupport, 18, 0);
KORVANE_TABLE_FIELD(OptionBoard, 22, 0);
KORVANE_TABLE_FIELD(SeeCapable, 26, 0);
KORVANE_TABLE_FIELD(Reserved30, 30, 0);
KORVANE_TABLE_FIELD(MemorySizeMB, 34, 0);
KORVANE_TABLE_FIELD(ImageProcessingMode, 38, 0);
KORVANE_TABLE_FIELD(BufferMode, 40, 0);
KORVANE_TABLE_FIELD(WidthVariantKey, 42, 0);
KORVANE_TABLE_FIELD(BufferSizeValue, 46, 0);
KORVANE_TABLE_FIELD(CarrierSheetWidth, 50, 0);
KORVANE_TABLE_FIELD(MaxLengthOverride, 54, 0);
KORVANE_TABLE_FIELD(MinResolution, 58, 0);
KORVANE_TABLE_FIELD(MaxResolution, 60, 0);
KORVANE_TABLE_FIELD(BaseResolution, 62, 0);
KORVANE_TABLE_FIELD(ResolutionPair, 64, 0);
KORVANE_TABLE_FIELD(ColorMaxResolution, 66, 0);
KORVANE_TABLE_FIELD(Reserved68, 68, 0);
KORVANE_TABLE_FIELD(HalftonePatternCount, 74, 0);
KORVANE_TABLE_FIELD(ErrorDiffusion, 76, 0);
KORVANE_TABLE_FIELD(DitherDownloadSupport, 80, 0);
KORVANE_TABLE_FIELD(Words82, 82, 0);
KORVANE_TABLE_FIELD(ToneFlags, 90, 0);
KORVANE_TABLE_FIELD(CompressionCaps, 94, 0);
KORVANE_TABLE_FIELD(BackgroundSupport, 96, 0);
KORVANE_TABLE_FIELD(ImageFlags, 100, 0);
KORVANE_TABLE_FIELD(GammaFlags, 104, 0);
KORVANE_TABLE_FIELD(Bytes105, 105, 0);
KORVANE_TABLE_FIELD(Field114, 114, 0);
KORVANE_TABLE_FIELD(EndorserFlags, 122, 0);
KORVANE_TABLE_FIELD(ImprinterRange, 124, 0);
KORVANE_TABLE_FIELD(ImprinterSupport, 128, 0);
KORVANE_TABLE_FIELD(Word130, 130, 0);
KORVANE_TABLE_FIELD(ImprinterSides, 132, 0);
KORVANE_TABLE_FIELD(AutoDetectMask, 134, 0);
KORVANE_TABLE_FIELD(JobSeparationSupport, 138, 0);
KORVANE_TABLE_FIELD(PageGuideSupport, 142, 0);
KORVANE_TABLE_FIELD(ButtonStatusKind, 146, 0);
KORVANE_TABLE_FIELD(GrayForSpeedPriority, 150, 0);
KORVANE_TABLE_FIELD(ScannerMemoryCapable, 152, 0);
KORVANE_TABLE_FIELD(DoubleFeedFamily, 156, 0);
KORVANE_TABLE_FIELD(BlankSkipSupport, 158, 0);
KORVANE_TABLE_FIELD(SizeDetectOptionA, 162, 0);
KORVANE_TABLE_FIELD(SizeDetectOptionB, 166, 0);
KORVANE_TABLE_FIELD(DropoutFlags, 170, 0);
KORVANE_TABLE_FIELD(SleepModeSupport, 174, 0);
KORVANE_TABLE_FIELD(InterlaceKind, 178, 0);
KORVANE_TABLE_FIELD(FirstReadDateSupport, 182, 0);
KORVANE_TABLE_FIELD(Word186, 186, 0);
KORVANE_TABLE_FIELD(ReadReverse, 188, 0);
KORVANE_TABLE_FIELD(ReverseOrderWord, 204, 0);
KORVANE_TABLE_FIELD(MaintenanceFlags, 208, 0);
KORVANE_TABLE_FIELD(Reserved212, 212, 0);
KORVANE_TABLE_FIELD(DeviceTables, 216, 0);
KORVANE_TABLE_FIELD(HardwareRotationKind, 240, 6);
KORVANE_TABLE_FIELD(Field244, 244, 6);
KORVANE_TABLE_FIELD(SkewCheckSupport, 248, 6);
KORVANE_TABLE_FIELD(MemoryReadFlags, 250, 6);
KORVANE_TABLE_FIELD(ControlFlags, 252, 6);
KORVANE_TABLE_FIELD(ExtraFeatureFlags, 256, 6);
KORVANE_TABLE_FIELD(DescriptorFormat, 260, 6);
KORVANE_TABLE_FIELD(EndPadding, 262, 6);
KORVANE_TABLE_FIELD(DefaultTables, 266, 6);
KORVANE_TABLE_FIELD(GammaTable, 290, 12);
KORVANE_TABLE_FIELD(DrainLength, 294, 12);
KORVANE_TABLE_FIELD(PaperLeftReport, 296, 12);
KORVANE_TABLE_FIELD(EndScanAfterCancel, 300, 12);
KORVANE_TABLE_FIELD(EndOfPageKind, 304, 12);
KORVANE_TABLE_FIELD(NoObjectPosition, 306, 12);
KORVANE_TABLE_FIELD(DrainAfterCancel, 308, 12);
KORVANE_TABLE_FIELD(ReadDepthEscape, 312, 12);
KORVANE_TABLE_FIELD(ReadFlags, 316, 12);
KORVANE_TABLE_FIELD(MemoryKind, 320, 12);
KORVANE_TABLE_FIELD(ResolutionRangeFlags, 322, 12);
KORVANE_TABLE_FIELD(Byte323, 323, 12);
KORVANE_TABLE_FIELD(ImageInfoFlags, 324, 12);
KORVANE_TABLE_FIELD(Byte325, 325, 12);
KORVANE_TABLE_FIELD(CapabilityWord1, 326, 12);
KORVANE_TABLE_FIELD(CapabilityWord2, 330, 12);
KORVANE_TABLE_FIELD(CapabilityWord3, 334, 12);
KORVANE_TABLE_FIELD(WidthLimitFlags, 338, 12);
KORVANE_TABLE_FIELD(AdfDocModeFlags, 342, 12);
KORVANE_TABLE_FIELD(MaxWidthUnits, 346, 12);
KORVANE_TABLE_FIELD(Table350, 350, 12);
KORVANE_TABLE_FIELD(ImprinterFlags, 354, 13);
KORVANE_TABLE_FIELD(Word356, 356, 13);
KORVANE_TABLE_FIELD(ImprinterPresent, 358, 13);
KORVANE_TABLE_FIELD(Field362, 362, 13);
KORVANE_TABLE_FIELD(MultiImageOption, 366, 13);
KORVANE_TABLE_FIELD(SendCompressionState, 368, 13);
KORVANE_TABLE_FIELD(MaxLengthUnits, 372, 13);
KORVANE_TABLE_FIELD(FlatbedWidth, 376, 13);
KORVANE_TABLE_FIELD(FlatbedLength, 380, 13);
KORVANE_TABLE_FIELD(DefaultResolution, 384, 13);
KORVANE_TABLE_FIELD(FixedMaxWidth, 386, 13);
KORVANE_TABLE_FIELD(MultiImageFlags, 390, 13);
KORVANE_TABLE_FIELD(ExtendedFunctions, 394, 13);
KORVANE_TABLE_FIELD(MemoryTable, 398, 14);
KORVANE_TABLE_FIELD(LongPageTable, 414, 14);
KORVANE_TABLE_FIELD(PatternTable, 418, 15);
KORVANE_TABLE_FIELD(Field422, 422, 16);
KORVANE_TABLE_FIELD(Table426, 426, 16);
KORVANE_TABLE_FIELD(Reserved430, 430, 17);
KORVANE_TABLE_FIELD(ResolutionDefault, 442, 17);
KORVANE_TABLE_FIELD(Tables444, 444, 17);
KORVANE_TABLE_FIELD(Reserved452, 452, 19);
KORVANE_TABLE_FIELD(Byte460, 460, 19);
KORVANE_TABLE_FIELD(Reserved461, 461, 19);
KORVANE_TABLE_FIELD(TrailingWord, 464, 19);
KORVANE_TABLE_FIELD(TrailingByte, 466, 19);
#undef KORVANE_TABLE_FIELD

// The size of the record on this platform: 467 bytes with 4-byte pointers.
inline constexpr size_t kScannerTableEntrySize = sizeof(ScannerTableEntry);
static_assert(kScannerTableEntrySize == scanner_table_layout::At(467, 19));

// The part of the record that scanctl copies: all of it, since the
// settings-memory size at 465 runs into the last byte.
inline constexpr size_t kScannerTableEntryCopySize = kScannerTableEntrySize;
