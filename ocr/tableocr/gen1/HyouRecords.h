// The first-generation entry's view of the records that cross the table
// library's boundary: its sixteen arguments, and the HYOU tables of its
// result set (TableRecords.h: cells, horizontal and vertical ruled lines,
// crossings as cell areas). All arrays of a result come from the library's
// allocator and are released by its "FreeHYOUALL" only.
#pragma once

#include "ocr/tableocr/TableRecords.h"

#include <cstddef>
#include <cstdint>

static_assert(sizeof(HyouBox) == 8);
static_assert(offsetof(HYOUCell, row) == 8);

// The two words of a crossing after its lines: the rounded-corner flags
// (byte 0: 0x80 upper left, 0x40 upper right, 0x20 lower right, 0x10 lower
// left), the corner size (bytes 2-3) and the skip code (bytes 4-5).
inline void set_crossing_words(CellArea& a, int rounded, int cornerSize, int skip) {
    a.words[0] = static_cast<uint32_t>(static_cast<uint8_t>(rounded)) |
                 static_cast<uint32_t>(static_cast<uint16_t>(cornerSize)) << 16;
    a.words[1] = static_cast<uint16_t>(skip);
}
inline int crossing_rounded(const CellArea& a) { return static_cast<int>(a.words[0] & 0xFF); }
inline int crossing_corner_size(const CellArea& a) { return static_cast<int16_t>(a.words[0] >> 16); }
inline int crossing_skip(const CellArea& a) { return static_cast<int16_t>(a.words[1] & 0xFFFF); }

// The sixteen arguments of TableMain1, in order (TableMain passes the first
// fifteen).
struct TableMainArgs {
    const uint8_t* reference;  // 1-bit page, 1 = black, rows of (width + 7) / 8 bytes
    uint8_t* working;          // the same page; changed in place
    int32_t width;
    int32_t height;
    int32_t unused5;
    int32_t resolution;        // low 16 bits, signed
    HyouResultSet* result;
    int32_t keepEmpty;         // 0 drops the empty cells
    const void* greyHeader;    // bitmap header (and colour table) of a colour or grey page, or null
    const uint8_t* greyPixels; // that bitmap's pixel rows, in the order of the 1-bit page, or null
    const void* unused11;
    int32_t unused12, unused13, unused14;
    int32_t method;            // 2: the label-map labeller (1-bit pages only)
    int32_t mode;              // 0 tables with cells, 1 ruled lines only
};
