// The records that cross into luttool: the call header and call record of
// the qelet_Execute* exports, one dropout colour (LUT_PARAM) and the table
// block (LutBlock). None of them is padded.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct LutCallRecord;

// The first argument of every qelet_Execute* call. The record pointer sits
// unaligned right after the kind.
struct LutCallHeader {
    uint16_t kind;  // must be 1
    const LutCallRecord* record;
};

// What the caller asks for; the library only reads it.
struct LutCallRecord {
    uint32_t size;            // 536 for this layout
    uint32_t reserved;
    char pictureSource[260];  // a picture path, "ini:N" or empty
    char lutFile[260];        // the LUT text file (qelet_Execute only)
    uint32_t showDialog;      // nonzero: show the dialog
    uint16_t colourCount;     // 1 to 3; 0 or above 3 counts as 1
    uint8_t unused[2];
};

// One dropout colour. Note the byte order red, blue, green.
struct LUT_PARAM {
    uint8_t red;
    uint8_t blue;
    uint8_t green;
    uint8_t priorityBlack;  // 1: near-neutral colours are never dropped
    uint8_t sensitivity;    // hue half-width in degrees, 15 to 180
    uint32_t dropout;       // nonzero: this colour is dropped
};

inline constexpr int kLutTableSize = 4096;
inline constexpr int kLutColours = 3;
inline constexpr uint8_t kLutDropMark = 127;
inline constexpr uint8_t kLutKeepMark = 128;

// The dropout table (127 dropped, 128 kept, per luminance-chrominance cell)
// and the three colours it was built from.
struct LutBlock {
    uint8_t table[kLutTableSize];
    LUT_PARAM params[kLutColours];
};

#pragma pack(pop)

inline constexpr uint32_t kLutCallRecordSize = 536;
static_assert(sizeof(LutCallRecord) == kLutCallRecordSize);
static_assert(offsetof(LutCallRecord, lutFile) == 268);
static_assert(offsetof(LutCallRecord, showDialog) == 528);
static_assert(offsetof(LutCallRecord, colourCount) == 532);
static_assert(sizeof(LUT_PARAM) == 9);
static_assert(sizeof(LutBlock) == 4123);
static_assert(offsetof(LutCallHeader, record) == 2);
