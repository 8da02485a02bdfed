// Table forms rendered as page images with their truth known: the ruled
// lines of a form layout (GridDrawing.h) drawn solid, thick, double, dotted
// or dashed, optionally skewed, with halftone-shaded header cells, text that
// touches the lines and specks of noise; as a one-bit page and as grey and
// colour page DIBs, and cut out the way the OCR engine hands a table region
// to the table library.
#pragma once

#include "ocr/tableocr/tests/GridDrawing.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <cstdint>
#include <vector>

namespace tabletest {

enum class LineStyle { Solid, Double, Dotted, Dashed };

struct PageStyle {
    int dpi = 300;
    int width = 0, height = 0;      // 0: the form with a margin of a third of an inch
    int thickness = 0;              // 0: dpi / 100
    LineStyle style = LineStyle::Solid;
    std::vector<int> thickRows;     // indexes of ys drawn twice as thick
    std::vector<int> styledRows;    // indexes of ys drawn in `style` (empty: every line)
    bool shadeHeader = false;       // halftone in the cells of the first row
    bool text = false;              // character-like blobs in the cells, some touching the lines
    int touchEvery = 2;             // every touchEvery-th word sits on its cell's bottom line
    int cornerRadius = 0;           // rounded corners of the outer frame, pixels
    std::vector<int> diagonals;     // indexes of form cells crossed by a falling diagonal rule
    double skewDegrees = 0;         // rotation about the page centre
    int noise = 0;                  // specks of one or two pixels
    unsigned seed = 1;
    uint8_t inkBgr[3] = {0, 0, 0};
    uint8_t paperBgr[3] = {255, 255, 255};
    uint8_t shadeBgr[3] = {170, 170, 170};
};

// A rendered page: which pixels carry ink and which shading.
struct FormPage {
    int w = 0, h = 0;
    std::vector<uint8_t> ink;    // 1 where a line or text is
    std::vector<uint8_t> shade;  // 1 where the header is shaded
    PageStyle style;
    FormLayout form;             // the truth, after the skew only the lines move
    // The centre of a layout point after the skew.
    void Map(double x, double y, double* rx, double* ry) const;
};

FormPage RenderForm(const FormLayout& form, const PageStyle& style);
// The same with further tables drawn on the page (nested sub-tables); their
// lines are solid and carry no text.
FormPage RenderForm(const FormLayout& form, const std::vector<FormLayout>& inner, const PageStyle& style);
// The one-bit page (1 = black): ink black, shading as a halftone screen.
Bitmap PageBits(const FormPage& page);
// A packed DIB of the page: 8 bits with a grey palette or 24 bits, rows
// bottom-up as a positive height says.
std::vector<uint8_t> PageDib(const FormPage& page, int depth);

// A table region cut out of a page as the engine does: the one-bit cut-out
// with 64 pixels of margin and its region corners and offset.
struct CutOut {
    Bitmap bits;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the region in cut-out coordinates
    int dx = 0, dy = 0;                  // the cut-out's offset in the page
};
// region: the table box in page pixels (inclusive).
CutOut CutRegion(const Bitmap& page, int left, int top, int right, int bottom);

// A form whose table has no ruled lines: a word of character blobs stands
// at each row and column (left edges cols, tops rows), with an optional
// ruled box around the first row (a header drawn as a one-row table). The
// truth: each word's box, by row and column, and the header box.
struct NoLineFormSpec {
    int dpi = 300;
    int width = 2000, height = 1400;
    std::vector<int> rows, cols;  // tops of the rows, left edges of the columns
    int charHeight = 30;          // pixels
    int charsPerWord = 4;
    bool headerBox = false;
};
struct NoLineFormPage {
    Bitmap page;
    struct Word {
        int row, col, x0, y0, x1, y1;
    };
    std::vector<Word> words;
    int boxX0 = -1, boxY0 = -1, boxX1 = -1, boxY1 = -1;  // the header box's outer edges, when drawn
};
NoLineFormPage DrawNoLineForm(const NoLineFormSpec& spec);

}  // namespace tabletest
