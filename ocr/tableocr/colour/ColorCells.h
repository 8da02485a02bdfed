// The cells of the colour tables: each table's lines are prepared (ranked,
// joined with the page's dotted lines that overlap it, merged side by side
// and end to end, completed by frame lines), the horizontal lines are paired
// into row bands that are cut into cells at the vertical lines, and each
// table with cells is written as a work table (HyouWork) with its cells and
// ruled lines.
#pragma once

#include "ocr/tableocr/colour/ColorTableRecords.h"

#include <cstdint>

struct CellWork;

// The table box of the preparation: the outer lines' sides by rank.
struct ColorTableBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Prepares the lines of one table (the box of the table before it stands in
// for a missing direction). 0, or 10 when a join's work list cannot be
// allocated.
int prepare_color_table(ColorTableLines& t, const ColorTateLine* vDotted, int vDottedCount,
                        const ColorYokoLine* hDotted, int hDottedCount, ColorTableBox* box);

// The preparation's steps on one table.
void order_yoko_lines(ColorYokoLine* lines, int count);
void order_tate_lines(ColorTateLine* lines, int count);
void merge_overlapping_yoko(ColorTableLines& t);
void merge_overlapping_tate(ColorTableLines& t);
int SEL_YOKO_TOUGOU_HM_color(int left, int right, ColorTableLines& t);
int SEL_TATE_TOUGOU_HM_color(int top, int bottom, ColorTableLines& t);
void add_tate_frame_lines(int left, int right, ColorTableLines& t);

// The cells of every table of the set, appended as HyouWork records to
// *tables (count in *tableCount); W and H the page size. 0, or 10 (then
// every table built is released).
int SEL_ColorHyouGetCell(ColorTableSet* set, const ColorTateLine* vDotted, const ColorYokoLine* hDotted,
                         int vDottedCount, int hDottedCount, int W, int H, HyouWork** tables, int* tableCount);

// 2 when b's rank is a's rank + 1, else 0.
int is_next_rank(const ColorYokoLine* lines, int a, int b);
