// Dotted ruled lines from dot-sized labels: the dots are chained into runs
// of regularly spaced, aligned dots and each run is written as a vertical
// (TateLine) or horizontal (YokoLine) line record of kind 1 with its member
// boxes and member range. One form reads a given threshold set (the
// dotted-line extraction's working thresholds), the other the base tuning
// set.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

// The box of one dot (inclusive, page pixels).
struct DotBox {
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(DotBox) == 8);

// The dotted-line thresholds of one direction.
struct DotRule {
    int widthMax, widthMin, heightMax, heightMin;
    int gapMax, gapMin, offsetMax, countMin;
    int endMargin;
};
struct DotThresholds {
    DotRule h, v;
};
// The base tuning set's thresholds.
DotThresholds BaseDotThresholds();

// Chains the dot-sized labels of 1..count into vertical (horizontal) lines,
// appended to lines from index 0: the used labels lead the index list in
// chain order (*used of them), their boxes go to boxes from position
// firstBox on, and each line's first and last member position to ranges
// (pairs) with its side flag (1 or 255) in sides. work: count + 1 int32;
// mark: count + 1 bytes. Returns the number of lines.
int chain_tate_dots(const DotThresholds& t, const LblRect* labels, int count, int* index, int* work, uint8_t* mark,
                    TateLine* lines, int firstBox, uint8_t* sides, int* used, DotBox* boxes, int32_t* ranges);
int chain_yoko_dots(const DotThresholds& t, const LblRect* labels, int count, int* index, int* work, uint8_t* mark,
                    YokoLine* lines, int firstBox, uint8_t* sides, int* used, DotBox* boxes, int32_t* ranges);

// The twins on the base tuning set.
inline int chain_vertical_dots(const LblRect* labels, int count, int* index, int* work, uint8_t* mark, TateLine* lines,
                               int firstBox, uint8_t* sides, int* used, DotBox* boxes, int32_t* ranges) {
    return chain_tate_dots(BaseDotThresholds(), labels, count, index, work, mark, lines, firstBox, sides, used, boxes,
                           ranges);
}
inline int chain_horizontal_dots(const LblRect* labels, int count, int* index, int* work, uint8_t* mark,
                                 YokoLine* lines, int firstBox, uint8_t* sides, int* used, DotBox* boxes,
                                 int32_t* ranges) {
    return chain_yoko_dots(BaseDotThresholds(), labels, count, index, work, mark, lines, firstBox, sides, used, boxes,
                           ranges);
}

// Quicksort of list[first..last] (label indices) by the labels' x1.
void lbl_sort_by_x1(int first, int last, int* list, const LblRect* labels);
