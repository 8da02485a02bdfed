// The records that the second-generation stages pass between them: ruled
// lines (`KeisenLine`), cells (`TableCell`), the line-kind code table and
// small shared routines. The records of the exports are in TableRecords.h.
#pragma once

#include "ocr/tableocr/TableRecords.h"

#include <cstdint>

// A ruled line: end points (inclusive; a horizontal line has y0 = y1, a
// vertical one x0 = x1), thickness (at least 1), kind and second kind, how
// far its ends reach past the end points, its running number (-1 dropped)
// and its confidence 1-100.
struct KeisenLine {
    uint16_t x0, y0, x1, y1;
    int32_t thickness;
    int32_t kind;
    int32_t secondKind;
    int16_t startReachA, startReachB, endReachA, endReachB;
    int32_t number;
    int32_t confidence;
};
static_assert(sizeof(KeisenLine) == 36);

// A part box of a cell.
struct PartBox {
    int16_t x0, y0, x1, y1;
};
static_assert(sizeof(PartBox) == 8);

// The lines at one corner of a cell's outline: vertical and horizontal index.
struct CornerLine {
    int16_t vLine;
    int16_t hLine;
    int32_t spare;
};
static_assert(sizeof(CornerLine) == 8);

// One corner of a cell's outline: grid column and row, and the centres of
// its vertical (x) and horizontal (y) line.
struct CornerPoint {
    int16_t column;
    int16_t row;
    uint16_t x;
    uint16_t y;
};
static_assert(sizeof(CornerPoint) == 8);

// A cell of the cell extraction: its box, its part boxes, the numbers of its
// bounding lines with their thicknesses, its outline corners and the
// candidate it came from.
struct TableCell {
    uint16_t x0, y0, x1, y1;
    PartBox* parts;
    int16_t partCount;
    int16_t attribute;
    int32_t leftLine, topLine, rightLine, bottomLine;
    double leftThickness, topThickness, rightThickness, bottomThickness;
    CornerLine* cornerLines;
    int32_t cornerCount;
    CornerPoint* corners;
    int32_t startColumn, startRow, candidateIndex;
};

// The kind code of a `HyouLine` type (toKeisen not 0) or the type of a
// `KeisenLine` kind; 0 for a code outside the table.
int convertLineKind(int code, int toKeisen);
// One exported line as a ruled line: horizontal when |y1 - y0| < |x1 - x0|,
// its ends centred across; the thickness rounded (roundThickness not 0) or
// truncated, at least 1; reaches, second kind and confidence 0.
KeisenLine hyouLineToKeisenLine(const HyouLine& line, int roundThickness, int32_t number);

struct EkLabelRec;
struct HrImageInfo;
struct KeisenParam;

// 1 for a ruled-line candidate that is an edge candidate and not an ink
// candidate (kind bit 8 set, bit 4 clear); 0 for null.
int isEdgeOnlyKind(const EkLabelRec* entry);
// 0 when the analysis rectangle is both narrower and lower than the shortest
// run of the ruled-line parameters, else 1.
int isLargeArea(const HrImageInfo* info, const KeisenParam* param);

uint32_t roundUpToMultiple(uint32_t a, uint32_t b);
uint32_t roundDownToMultiple(uint32_t a, uint32_t b);
// Bit x of row y of a 1-bit image (most significant bit first): 0 or 1.
int testBit(const uint8_t* bits, int x, int y, int stride);
