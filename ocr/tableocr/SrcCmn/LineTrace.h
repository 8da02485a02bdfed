// Pixel-level steps of the table-frame extraction on the labelling image:
// the thinnest part of a line near a point, following a ruled line pixel by
// pixel to where it really ends, the search window of a rounded corner at a
// line's end, following the arc, and bridging facing corner pieces with new
// short lines. Pixels outside the image read as white.
#pragma once

#include <cstdint>

struct CmnWork;
struct YokoRun;
struct TateRun;
struct YokoLine;
struct TateLine;

// A table candidate's box, inclusive.
struct TableBox {
    int x1, y1, x2, y2;
};

// The image the steps read: rows of rowBytes bytes, height rows (0: the
// labelling height of the page globals).
struct TraceImage {
    const uint8_t* bits;
    int rowBytes;
    int height;
};

// Pixel (x, y) of the image; white outside it.
bool trace_image_black(const TraceImage& img, int x, int y);

// Over the middle two thirds of the columns, the column whose black span
// between the two rows is smallest (earlier column on ties); its centre row
// and the band centre - 2a .. centre + 2a.
void thinnest_row_band(int a, int colFrom, int colTo, int rowFrom, int rowTo, int* column, int* centre, int* bandTop,
                       int* bandBottom, const TraceImage& img);
// The transpose over the middle third of the rows (later row on ties); the
// band is centre - 4 .. centre + 4.
void thinnest_column_band(int colFrom, int colTo, int rowFrom, int rowTo, int* centre, int* row, int* bandLeft,
                          int* bandRight, const TraceImage& img);

// What a counting trace saw: diagonal steps up and down, bridged gaps.
struct TraceCounts {
    int up = 0, down = 0, bridged = 0;
};

// Follows a horizontal line from (startX, startRow) towards limitX in
// direction dir (+1 / -1) within rows rowMin..rowMax, crossing white gaps of
// up to gapAllow pixels; gives the last black position.
void trace_yoko(int startX, int limitX, int startRow, int rowMin, int rowMax, int* endX, int* endRow, int dir,
                int gapAllow, const TraceImage& img);
void trace_yoko_counting(int startX, int limitX, int startRow, int rowMin, int rowMax, int* endX, int* endRow,
                         int dir, int gapAllow, const TraceImage& img, TraceCounts* counts);
// The vertical twin: along y from startRow towards limitRow within columns colMin..colMax.
void trace_tate(int colMin, int colMax, int startCol, int startRow, int limitRow, int dir, int* endCol, int* endRow,
                int gapAllow, const TraceImage& img);
void trace_tate_counting(int colMin, int colMax, int startCol, int startRow, int limitRow, int dir, int* endCol,
                         int* endRow, int gapAllow, const TraceImage& img, TraceCounts* counts);

// How far a rounded-corner search may go from a line's end: 50, shortened so
// that it stays in the candidate box.
void round_end_window_yoko(const TableBox& box, const YokoLine* lines, int index, int* distance, int xdir, int ydir);
void round_end_window_tate(const TableBox& box, const TateLine* lines, int index, int* distance, int xdir, int ydir);
inline void tbl_search_reach_h(const TableBox& b, const YokoLine* l, int i, int* d, int xd, int yd) {
    round_end_window_yoko(b, l, i, d, xd, yd);
}
inline void tbl_search_reach_v(const TableBox& b, const TateLine* l, int i, int* d, int xd, int yd) {
    round_end_window_tate(b, l, i, d, xd, yd);
}

// Follows an arc from (crossStart, start): along the main axis (rows for the
// vertical form) by mainStep towards limit, across by crossStep, within
// crossMin..crossMax, over gaps of up to gapAllow pixels.
void trace_round_tate(const TraceImage& img, int start, int limit, int crossStart, int crossMin, int crossMax,
                      int crossStep, int mainStep, int* endCross, int* endMain, int gapAllow);
void trace_round_yoko(const TraceImage& img, int start, int limit, int crossStart, int crossMin, int crossMax,
                      int crossStep, int mainStep, int* endCross, int* endMain, int gapAllow);
inline void tbl_trace_line_v(const TraceImage& i, int s, int l, int cs, int cmin, int cmax, int cstep, int mstep,
                             int* ec, int* em, int gap) {
    trace_round_tate(i, s, l, cs, cmin, cmax, cstep, mstep, ec, em, gap);
}
inline void tbl_trace_line_h(const TraceImage& i, int s, int l, int cs, int cmin, int cmax, int cstep, int mstep,
                             int* ec, int* em, int gap) {
    trace_round_yoko(i, s, l, cs, cmin, cmax, cstep, mstep, ec, em, gap);
}

// Joins facing pieces of the vertical lines' corner list with new short
// horizontal lines (and their runs) where the image shows a line between
// them. 0, or 10 when the line list (3000) or the run list (6000, or 30000
// with largeList) is full.
int bridge_round_pieces_yoko(YokoRun* runs, int* runCount, YokoLine* lines, int* lineCount, int d0,
                             const TraceImage& img, CmnWork* cmn, int largeList);
// The transpose over the horizontal lines' pieces, adding vertical lines.
int bridge_round_pieces_tate(TateRun* runs, int* runCount, TateLine* lines, int* lineCount, int d0,
                             const TraceImage& img, CmnWork* cmn, int largeList);
