// The per-model record of the support library (ScannerTableEntry), the
// model table and the library-wide current-model record that the command
// layer and the capability classes read.
//
// The record crosses from this library to scanctl and back inside one
// process. Its fields keep the order and widths of the model table; the
// pointer fields are native pointers, so the offsets after the first pointer
// (byte 216) are those that offsetof gives on this platform.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

#pragma pack(push, 1)
struct ScannerTableEntry {
    WORD ModelId;             // 0: model number; 0xFFFF ends the table
    WORD FamilyCode;          // 2: model family code
    WORD ProductCode;         // 4
    WORD ModelType;           // 6
    DWORD SourceFlags;        // 8
    DWORD DuplexCapable;      // 12
    WORD SideCount;           // 16
    DWORD Field18;            // 18
    DWORD OptionBoard;        // 22
    DWORD SeeCapable;         // 26
    DWORD Reserved30;         // 30
    LONG MemorySizeMB;        // 34
    WORD ImageProcessingMode; // 38
    WORD BufferMode;          // 40
    DWORD Field42;            // 42
    DWORD BufferSizeValue;    // 46
    DWORD FixedSize50;        // 50
    DWORD FixedSize54;        // 54
    WORD MinResolution;       // 58
    WORD MaxResolution;       // 60
    WORD BaseResolution;      // 62
    WORD ResolutionPair64;    // 64
    WORD ColorMaxResolution;  // 66
    WORD Reserved68[3];       // 68
    BYTE Bytes74[60];         // 74..133: device-control values
    DWORD AutoDetectMask;     // 134: which bytes of MODE SELECT page 0x3C the model accepts
    BYTE Bytes138[70];        // 138..207
    DWORD MaintenanceFlags;   // 208: EEPROM forms and maintenance diagnostics
    DWORD Reserved212;        // 212
    const void* DeviceTables[6];   // 216
    BYTE Bytes240[26];             // 240..265
    const void* DefaultTables[6];  // 266
    BYTE Bytes290[36];             // 290..325
    DWORD CapabilityWord1;         // 326
    DWORD CapabilityWord2;         // 330
    DWORD CapabilityWord3;         // 334
    BYTE Bytes338[12];             // 338..349
    const void* Table350;          // 350
    BYTE Bytes354[40];             // 354..393
    const DWORD* ExtendedFunctions;  // 394: {count, count ids with bit 31 set}; may be null
    BYTE Bytes398[16];               // 398..413
    const void* Tables414[2];        // 414, 418
    DWORD Field422;                  // 422
    const void* Table426;            // 426
    BYTE Bytes430[12];               // 430..441
    WORD ResolutionDefault;          // 442
    const void* Tables444[2];        // 444, 448
    BYTE Bytes452[12];               // 452..463
    WORD TrailingWord;               // 464
    BYTE TrailingByte;               // 466
};
#pragma pack(pop)

// The leading, pointer-free part keeps the model table's byte positions.
static_assert(offsetof(ScannerTableEntry, FamilyCode) == 2);
static_assert(offsetof(ScannerTableEntry, AutoDetectMask) == 134);
static_assert(offsetof(ScannerTableEntry, MaintenanceFlags) == 208);
static_assert(offsetof(ScannerTableEntry, DeviceTables) == 216);
// The size of the record on this platform (467 bytes with 4-byte pointers;
// nineteen pointer fields).
inline constexpr size_t kScannerTableEntrySize = sizeof(ScannerTableEntry);
static_assert(kScannerTableEntrySize == 467 + 19 * (sizeof(void*) - 4));

namespace tamorcap {

// The current-model record: a library-wide copy of the selected model's
// entry, all zero until a model is selected. Never null.
ScannerTableEntry* CurrentModel();

// Copies `entry` into the current-model record (nothing for null).
void SetCurrentModel(const ScannerTableEntry* entry);

// True when the current model's extended-function list holds `id`.
bool CurrentModelHasFunction(DWORD id);

// The model table of this build, ended by its generic row (model id 0xFFFF).
const ScannerTableEntry* ModelTable();

}  // namespace tamorcap
