// The page's dotted lines that belong to a table candidate: clipped to the
// candidate's box, appended to its line lists as lines of kind 1 and cut
// into runs, so that a dotted ruled line takes part in the merging, the
// cell building and the output like a solid one.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// A straight fit across a dotted line, in doubled pixel coordinates.
struct DotFit {
    double at = 0, slope = 0;
    int ok = 0;
    // The row (column) of the pixel holding the fit at a along the line.
    int At(int a) const;
};

// Appends the horizontal dotted lines that meet the box (kept when they
// touch neither side of it or are at least the clip length long) and cuts
// each into runs of reach columns. Returns the number added, or -1 when the
// 3000-line limit or the run list's limit is reached. With fits, each added
// line's fit through its dots (dotted_fit) goes to fits, in the order added.
int sel_add_dotted_yoko(const TableBox& box, const YokoLine* dotted, int dottedCount, YokoLine* lines, int* lineCount,
                        YokoRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges, DotFit* fits = nullptr);
// The vertical twin (the columns at the top and the bottom end).
int sel_add_dotted_tate(const TableBox& box, const TateLine* dotted, int dottedCount, TateLine* lines, int* lineCount,
                        TateRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges, DotFit* fits = nullptr);

// The row (column, for a vertical line) of a dotted line at a point along
// it: a straight fit through the centres of its dots first..last of boxes
// that lie within a0..a1, fitted again without the dots more than a pixel
// off it (a speck joined to a dot widens its box). ok 0 with fewer than two
// dots.
bool dotted_fit(const DotBox* boxes, int first, int last, int a0, int a1, bool horizontal, DotFit* fit);

// The boxes of the page's dotted grids (inclusive, labelling pixels): the
// horizontal and vertical dotted lines that cross or meet at their ends,
// within the chaining's largest dot gap of each direction (a dotted rule
// stops a pitch short of the rule it meets, whose dot takes the crossing),
// grouped by meeting, and kept when two vertical lines of a group both meet
// two of its horizontal lines, so that the group encloses a cell. work:
// yokoCount + tateCount ints. Writes at most capacity boxes (label number
// and mark 0) and returns their number.
int sel_dotted_grid_boxes(const YokoLine* yoko, int yokoCount, const TateLine* tate, int tateCount, int* work,
                          LblRect* grids, int capacity);
