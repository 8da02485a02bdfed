// Helpers for the model tables of the builds: a row from the columns that
// tell the models apart, the per-mode default tables and the lists that the
// builds share.
#pragma once

#include <array>
#include <cstring>

#include "modelsupport/tamorcap/caps/BuildData.h"
#include "platform/twain/Twain.h"

namespace tamorcap::builds {

// One per-mode default table: a default column (0..8) and an alternative
// column (9..17); element 6 and 15 are the gammas x 10.
using ToneTable = std::array<WORD, 18>;

enum ToneKind { kBwThreshold, kBwHalftone, kBw, kBwReduction, kGray, kColour };

// The master's table of a kind with the given gammas; `bwDropRange` puts 10
// and 230 into elements 16 and 17, `clearElement` (2 or 0) clears that
// element and its alternative (element + 9).
constexpr ToneTable Tone(ToneKind kind, WORD gamma, WORD altGamma, bool dropRange = false, int clearElement = -1) {
    ToneTable t{};
    const bool bw = kind <= kBwReduction;
    const bool ones = kind == kBwThreshold || kind == kBw;
    if (kind != kColour) {
        const WORD head[6] = {static_cast<WORD>(ones ? 1 : 0), 0, 1, 0, 1, 0};
        for (int i = 0; i < 6; ++i) t[i] = t[9 + i] = head[i];
    }
    t[6] = gamma;
    t[7] = 10;
    t[8] = 230;
    t[15] = altGamma;
    t[16] = dropRange ? 10 : (bw ? 0 : 5);
    t[17] = dropRange ? 230 : (bw ? 255 : 215);
    if (clearElement >= 0) t[clearElement] = t[clearElement + 9] = 0;
    return t;
}

// The columns of a model row that differ between the models.
struct RowColumns {
    WORD modelId;
    WORD family;
    WORD sizeClass;    // byte 40
    DWORD feederLength;  // byte 54
    WORD minResolution, maxResolution, baseResolution, defaultResolution;
    WORD altMaximum;   // byte 442
    DWORD capabilityB;  // byte 170
    DWORD pageMask;     // byte 134
    DWORD option;       // byte 326
    DWORD word330;
    DWORD feature;      // byte 334
    const DWORD* functions;
    const ToneTable* tones[6];
    DWORD duplex;       // byte 12
    // Byte 8, the paper path: bit 0x01 flatbed, 0x02 feeder, 0x04 reversible
    // order, 0x08 duplex unit. The models of the builds are sheet-fed: a
    // feeder, with its duplex unit where the model reads both sides.
    DWORD paperPath = kFeederPath;
    static constexpr DWORD kFeederPath = 0x02;
    static constexpr DWORD kDuplexUnit = 0x08;
};

// Bytes 465-466 of a row: the size of the device's settings memory (the
// high byte of the word at 464 and the byte at 466).
inline void SetSettingsMemorySize(ScannerTableEntry& row, WORD size) {
    row.TrailingWord = static_cast<WORD>((row.TrailingWord & 0x00FF) | ((size & 0xFF) << 8));
    row.TrailingByte = static_cast<BYTE>(size >> 8);
}

inline ScannerTableEntry Row(const RowColumns& c) {
    ScannerTableEntry row{};
    row.ModelId = c.modelId;
    row.FamilyCode = c.family;
    // The models scan one resolution in both directions: scanctl ties the Y
    // resolution to the X resolution (the source hands it the resolution of
    // a scan as ICAP_YRESOLUTION alone).
    if (c.modelId != 0xFFFF) row.ModelType = 1;
    row.DuplexCapable = c.duplex;
    row.SourceFlags = c.paperPath | ((c.paperPath & 0x0E) != 0 && c.duplex != 0 ? RowColumns::kDuplexUnit : 0);
    row.OptionBoard = 0;  // the resolution is a range (flag B)
    row.SeeCapable = 1;
    row.BufferMode = c.sizeClass;
    row.MaxLengthOverride = c.feederLength;
    row.MinResolution = c.minResolution;
    row.MaxResolution = c.maxResolution;
    row.BaseResolution = c.baseResolution;
    row.ResolutionPair = c.maxResolution;
    row.ColorMaxResolution = c.maxResolution;
    const WORD reserved68[3] = {0x00FF, 0x00FF, 0x00FF};
    std::memcpy(row.Reserved68, reserved68, sizeof reserved68);
    row.AutoDetectMask = c.pageMask;
    row.DropoutFlags = c.capabilityB;
    for (int i = 0; i < 6; ++i) row.DefaultTables[i] = c.tones[i] ? c.tones[i]->data() : nullptr;
    row.CapabilityWord1 = c.option;
    row.CapabilityWord2 = c.word330;
    row.CapabilityWord3 = c.feature;
    row.DefaultResolution = c.defaultResolution;
    row.ExtendedFunctions = c.functions;
    row.ResolutionDefault = c.altMaximum;
    if (c.modelId != 0xFFFF) {
        // The models' settings memory: 256 bytes (323 only with flag 0x4000
        // of the word at 208), read and written with the 8-bit address form
        // of the device's memory commands (bit 0x10 of that word).
        row.MaintenanceFlags = 0x10;
        SetSettingsMemorySize(row, 256);
    }
    return row;
}

// The ending row: model id 0xFFFF, family 99.
inline ScannerTableEntry EndRow(WORD sizeClass, WORD minResolution, WORD maxResolution, WORD baseResolution) {
    return Row({0xFFFF, 99, sizeClass, 0, minResolution, maxResolution, baseResolution, 0, 0, 0, 0, 0, 0, 0,
                nullptr, {}, 0, 0});
}

// Lists that several builds share.
inline constexpr U16ListData kSizesA3 = {
    16,
    {TWSS_A3, TWSS_USLEDGER, TWSS_ISOB4, TWSS_C4, TWSS_USLEGAL, TWSS_USLETTER, TWSS_A4, TWSS_USEXECUTIVE, TWSS_JISB5,
     TWSS_C5, TWSS_A5, TWSS_ISOB6, TWSS_C6, TWSS_A6, TWSS_BUSINESSCARD, TWSS_NONE},
    {16, 0, 0}};
inline constexpr U16ListData kJobControl = {
    5, {TWJC_NONE, TWJC_JSIC, TWJC_JSIS, TWJC_JSXC, TWJC_JSXS}, {5, 0, 0}};
inline constexpr U16ListData kLightSourceWhite = {
    5, {TWLS_NONE, TWLS_RED, TWLS_GREEN, TWLS_BLUE, TWLS_WHITE}, {5, 0, 0}};
inline constexpr DoubleListData kResolutionsNo500 = {7, {100, 150, 200, 240, 300, 400, 600}, {7, 4, 4}};
inline constexpr DoubleListData kScalingTo1 = {6, {0.25, 0.375, 0.5, 0.6, 0.75, 1.0}, {6, 3, 3}};

}  // namespace tamorcap::builds
