// The common table-work record of one table candidate: the corner pieces
// that the rounded-corner completion records, the corner size it learns and
// the frame (corner) entries of the candidate's cells.
#pragma once

#include <cstdint>

struct TateLine;
struct YokoLine;

// A traced piece at the end of a line: x1, y1, x2, y2.
struct CornerPiece {
    int32_t x1, y1, x2, y2;
};
static_assert(sizeof(CornerPiece) == 16);

// One frame of the candidate: the rectangle closed by four ruled lines.
struct HyouFrame {
    int32_t top, bottom, left, right;  // yoko A, yoko B, tate C, tate D (line indexes)
    int32_t x0, x1, y0, y1;            // the corner box
    int32_t corners;                   // low byte: rounded corners 0x80 UL, 0x40 UR, 0x20 LR, 0x10 LL
    int32_t kind;                      // 1: a halftone area, skipped by the corner steps; 0: a frame
};
static_assert(sizeof(HyouFrame) == 40);

inline constexpr int kCmnListCapacity = 100;

struct CmnWork {
    CornerPiece* tatePieces;  // pieces traced at the ends of vertical lines
    CornerPiece* yokoPieces;  // and of horizontal lines
    int32_t tatePieceCount;
    int32_t yokoPieceCount;
    int32_t pieceCapacity;
    int32_t minCellSize;      // r x 15 / 100
    int32_t cornerSize;       // r x 15 / 100, learned by the rounded-corner completion
    int32_t completionOffset; // l, 0
    int32_t minArc;           // m, r x 5 / 100
    int32_t callerValue;
    HyouFrame* frames;        // the corner entries
    int32_t frameCount;
    int32_t rounded;          // rounded-corner flag; 1 freezes the corner statistics
    int32_t cornerSamples;
    int32_t cornerSampleSum;
    int32_t lineWidth;        // line width of the cell-content measurements
};
using TableCmnWork = CmnWork;

// Sets the record up for a candidate at resolution r. 0, or 10 when a list
// cannot be allocated (what was allocated is freed and the pointers cleared).
int SetCmn(CmnWork* cmn, int resolution, int callerValue);
// Frees the three lists and clears the record. Safe on a cleared record.
int free_cmn(CmnWork* cmn);
inline int FreeCmn(CmnWork* cmn) { return free_cmn(cmn); }

// Moves the end of a horizontal line to column e (d = +1 its right end, -1
// its left end) and appends the 3-pixel corner piece across rows a..b to the
// horizontal piece list. 0, or 10 when the list is full (the end still moves).
int record_yoko_round_end(CmnWork* cmn, YokoLine* line, int a, int e, int b, int d, int s);
// Moves the end of a vertical line to row e (d = +1 its bottom, -1 its top)
// and appends the corner piece across columns a..b to the vertical piece
// list. 0, or 10 when the list is full.
int record_tate_round_end(CmnWork* cmn, TateLine* line, int a, int b, int e, int s, int d);
inline int tbl_complete_line_h(CmnWork* c, YokoLine* l, int a, int e, int b, int d, int s) {
    return record_yoko_round_end(c, l, a, e, b, d, s);
}
inline int tbl_complete_line_v(CmnWork* c, TateLine* l, int a, int b, int e, int s, int d) {
    return record_tate_round_end(c, l, a, b, e, s, d);
}
