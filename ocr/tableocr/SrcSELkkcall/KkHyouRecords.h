// The table records the SEL_kkcall frame extraction hands back: one KkHyou
// per stored table with its cells, ruled lines (with their pieces) and
// frames. Everything is allocated with the library allocator; the caller
// releases the tree with S_FreeHYOU.
#pragma once

#include <cstdint>

// An exclusion rectangle of an output cell (output coordinates).
struct KkCellRect {
    int16_t left, top, right, bottom;
};
static_assert(sizeof(KkCellRect) == 8);

inline constexpr int kKkCellRects = 20;

struct KkHyouCell {
    int32_t ix1, iy1, ix2, iy2;                          // inner box
    int32_t leftLine, topLine, rightLine, bottomLine;    // bounding line numbers
    int32_t content;                                     // 1 empty or speckled
    int32_t x1, x2, y1, y2;                              // outer box
    KkCellRect* rects;                                   // kKkCellRects entries, or null
    int16_t rectCount;
};

// One piece of an output line: a run it owns, or its own box.
struct KkLineSeg {
    int32_t left, top, right, bottom;
    int32_t mark;  // the run's exclusion flag without its top bit; 0 for the line's own box
};
static_assert(sizeof(KkLineSeg) == 20);

struct KkHyouLine {
    int32_t x1, y1, x2, y2;
    int32_t kind;
    KkLineSeg* pieces;
    int32_t pieceCount;
    int32_t spare1;
    int32_t valid;  // 1
    int32_t index;  // the line's index in the working list
    int32_t spare2;
};

// End points of a frame's line: (x, y) at its start, (x, y) at its end.
struct KkFrameEnds {
    int16_t x0, y0, x1, y1;
};

struct KkHyouFrame {
    int16_t left, top, right, bottom;  // frame box
    KkFrameEnds topLine;     // left end x, row there, right end x, row there
    KkFrameEnds rightLine;   // column at the top end, top end y, column at the bottom end, bottom end y
    KkFrameEnds bottomLine;
    KkFrameEnds leftLine;
    uint8_t corners;         // 0x80 UL, 0x40 UR, 0x20 LR, 0x10 LL
    int16_t cornerSize;
    int16_t kind;            // 1 a halftone area
    float thickness;         // mean measured thickness of the four lines
};

struct KkHyou {
    int32_t label;
    uint16_t x1, y1, x2, y2;  // candidate box
    int32_t labelFlag;
    KkHyouCell* cells;
    int32_t cellCount;
    KkHyouLine* yoko;
    int32_t yokoCount;
    KkHyouLine* tate;
    int32_t tateCount;
    KkHyouFrame* frames;
    int32_t frameCount;
    int32_t frameTotal;  // first record only: frames written by the whole call
};

struct YokoLine;
struct TateLine;
struct YokoRun;
struct TateRun;

// Fills an output line from working line `index`: its box, kind, index and
// one piece per run it owns (a yoko piece spans the run's left to right end
// over its rows, a tate piece its columns from top to bottom end), or one
// piece from its own box with mark 0 when it owns none. False when the
// pieces cannot be allocated (the entry is then left cleared).
bool kk_fill_yoko_line(KkHyouLine* out, const YokoLine* lines, int index, int runCount, const YokoRun* runs);
bool kk_fill_tate_line(KkHyouLine* out, const TateLine* lines, int index, int runCount, const TateRun* runs);
// Frees the pieces of an output line and clears it.
void kk_clear_line(KkHyouLine* line);
