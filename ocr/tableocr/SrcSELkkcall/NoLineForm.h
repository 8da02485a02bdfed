// Forms whose tables have no ruled lines, or only some: the drawn tables are
// found and their lines erased, the text left on the page is grouped into
// text rows, and a virtual grid of columns (rows overlapping across) and row
// lines (rows on one straight line, slanting less than 5 degrees) gives one
// cell per column and row line. Cell boundaries move onto the ruled lines
// that lie between them; each cell side carries the kind of the line on it,
// 7 when there is none.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"

#include <cstdint>

struct HyouWork;
struct KkPageRequest;

struct NoLineColumn {
    int32_t x0, x1;
};

struct NoLineRowLine {
    int32_t y0, y1;
    int32_t reference;  // the text row last added
    int32_t* textRows;  // 50 text-row indices
    int32_t count;
};

struct NoLineBox {
    uint16_t x0, y0, x1, y1;
};

struct NoLineCell {
    int32_t column;
    int32_t rowLine;
    int32_t zero;
    uint16_t x0, y0, x1, y1;
    int32_t exclusionCount;
    NoLineBox* exclusions;  // 50 boxes: parts of text rows reaching in from outside
    int32_t textSeen;
    int32_t hasText;
    int16_t leftKind, spare0;
    int16_t rightKind, spare1;
    int16_t topKind, spare2;
    int16_t bottomKind, spare3;
};

struct TextRow {
    int32_t x0, x1, y0, y1;
    int32_t live;
    int32_t meanGap;
    int32_t last;
    int32_t gapSum;
    int32_t count;
    int32_t* components;  // 200 indices into the sorted component boxes
};

struct NoLineForm {
    int32_t columnCount;
    NoLineColumn* columns;
    int32_t rowLineCount;
    NoLineRowLine* rowLines;
    int32_t cellCount;
    NoLineCell* cells;
    int32_t textRowCount;
    TextRow* textRows;
};

// The page area: its first row and the rows cut off at the bottom.
struct NoLineLayout {
    int32_t topRow;
    int32_t bottomCut;
};

inline constexpr int kNoLineColumns = 50;
inline constexpr int kNoLineRowLines = 100;
inline constexpr int kNoLineRowsPerLine = 50;
inline constexpr int kNoLineCells = 1000;
inline constexpr int kNoLineExclusions = 50;
inline constexpr int kNoLineTextRows = 1000;
inline constexpr int kNoLineRowComponents = 200;

// Recognises the form of the page (its bits are changed: the drawn lines
// are erased). extra: the driver's character-size words. Low 16 bits: 0; 10
// the table driver failed; 30 memory or labelling; 50 a capacity exceeded.
// The result is freed with FreeNoLineForm (also after a code 50).
int32_t RecogNoLineForm(const KkPageRequest* page, NoLineForm* result, const NoLineLayout* layout, int32_t* extra);
// Frees every array of the result, clearing the pointers (counts are left).
void FreeNoLineForm(NoLineForm* result);

// Text rows from labels 1..labelCount (changed: merged and cleared). 0, 30
// or 50.
int MakeNoLineRows(LblRect* labels, int labelCount, TextRow* textRows, int* textRowCount, int minimumArea,
                   int* charHeight);
// The columns, row lines and cells of the text rows; tables: the driver's
// table records (count 0 with a record: that one), scale their factor to
// page pixels. 0, 30 or 50.
int MakeNoLineForm(const KkPageRequest* page, TextRow* textRows, int textRowCount, NoLineForm* result, int charHeight,
                   const HyouWork* tables, int tableCount, int scale);
// Sorts indices[first..last] by the x0 of the boxes (four int32 each) they name.
void sortBoxesByLeft(const int32_t* boxes, int32_t* indices, int first, int last);
