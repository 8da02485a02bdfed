// The table-frame extraction of a labelled 1-bit page: every large
// component is a table candidate; its horizontal and vertical bands are
// masked, cut into runs and chained into ruled lines, the page's dotted
// lines that belong to it are added, the lines are merged and checked, the
// cells between them are built and measured, and cells, crossings and
// segments are written into a new work table.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

struct HyouWork;

// The nesting tables of the labelled page (per-label heads, containers,
// isolated labels) through which one component's pixels are drawn.
struct LabelRunTables {
    const LblInfo* info = nullptr;
    const LblNest* nest = nullptr;
    const LblSolo* solo = nullptr;
    int soloCount = 0;
    int nestCount = 0;
};

// The page's dotted lines at labelling scale with their side flags, member
// ranges (pairs into boxes) and member boxes.
struct DottedLists {
    const TateLine* tate = nullptr;
    const YokoLine* yoko = nullptr;
    const uint8_t* tateSides = nullptr;
    const uint8_t* yokoSides = nullptr;
    int tateCount = 0;
    int yokoCount = 0;
    const DotBox* boxes = nullptr;
    const int32_t* tateRanges = nullptr;
    const int32_t* yokoRanges = nullptr;
};

// Extracts the tables of the page: reference and working page at full
// resolution (the working page is cleaned in place), the labels of the
// labelling image (1..*labelCount) and its stride in bits, resolution r,
// width and height. Appends one HyouWork per accepted table to *tables.
// mode 0 tables with cells, 1 ruled lines only. With a label map (and its
// flag) the candidates' pixels come from the map and readyNoiseFree is the
// noise-free page; otherwise the run tables are used and the working page
// is cleaned. 0; 10 memory; 20 cell labelling failed or too many crossings;
// 30 adding dotted lines failed or too many lines; or a step's code. On a
// failure no table is left.
int SEL_fr_hyou(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int stride,
                const LabelRunTables& runTables, const DottedLists& dotted, int r, int width, int height,
                HyouWork** tables, int* tableCount, int mode, int unused, const int32_t* labelMap,
                const uint8_t* readyNoiseFree, int labelMapFlag);

// Keeps the table's segments of the kept lines (mode 1: every line) with the
// lines' end points, kinds, indexes and thicknesses, and releases the
// others. 0, or 10 when the scratch lists cannot be allocated. With boxRows
// a horizontal segment's rows are the line's top and bottom (a diagonal
// keeps its end rows) and a vertical one's columns its left and right, else
// the rows (columns) at its two ends.
int tbl_filter_segments(YokoLine* yoko, int yokoCount, TateLine* tate, int tateCount, HyouWork* table, int mode,
                        bool boxRows = false);

// The final fix-ups of a finished table: the cells' and the crossings' line
// numbers become positions in the table's kept segment lists (a number
// without a segment is kept).
void sel_table_fixup_cells(HyouWork* table);
void sel_table_fixup_corners(HyouWork* table);
