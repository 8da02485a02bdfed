// A set of A4 form pages drawn with FormPages.h, one table a page, of the
// kinds a scanned form shows: ruled grids of solid, thick, double, dotted
// and dashed lines, merged cells, a nested sub-table, no outer frame,
// rounded corners, a shaded header row, diagonal rules, text touching the
// lines. A seed picks the grid, the skew (up to a degree), the noise, the
// resolution and the depth. The truth of each cell: its rows and columns
// (numbered within its table, the page's or the nested one) and the box
// between the centres of its lines, in page pixels. The cells
// the library returns are scored against it as the comparison does.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/FormPages.h"

#include <array>
#include <string>
#include <vector>

namespace tabletest {

// Two: a page of two ruled tables one above the other, each of a ruled kind
// of its own (solid, thick, double, dashed, merged, shaded or diagonal), the
// upper one table 0 of the truth, the lower one table 1. It is not among the
// kFormKindCount kinds of a form a page (the comparison's "all").
enum class FormKind { Solid, Thick, Double, Dotted, Dashed, Merged, Nested, Frameless, Rounded, Shaded, Diagonal, Touching, Two };
constexpr int kFormKindCount = 12;
const char* FormKindName(FormKind k);
// The kind of a name, the page of two tables included; false for none.
bool FormKindOf(const char* name, FormKind* kind);
// The kinds the goals count as ruled, held to 98% of their cells (the others,
// dotted, rounded and frameless, to 90%); a dashed grid counts as ruled.
bool RuledKind(FormKind k);

// A cell of the truth or of a result: first row and column, spans, and the
// box of its lines' centres (page pixels, at the middle of each side). The
// rows and columns are numbered within the cell's table: for the truth the
// drawn table (0 the page's, 1 on the nested ones), for a result the
// result's table the cell came from.
struct FormCell {
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    int table = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string text;  // the word put in the cell (PutCellWord), empty for none
};

struct FormSetPage {
    FormKind kind = FormKind::Solid;
    unsigned seed = 1;
    int depth = 1;  // 1, 8 or 24
    FormPage page;
    std::vector<FormLayout> inner;  // the nested table
    // The kinds of the two tables of a page of two, and the lower table's
    // layout (the upper one is page.form).
    FormKind kinds[2] = {FormKind::Solid, FormKind::Solid};
    FormLayout lower;
    std::vector<FormCell> truth;
    // Each truth cell's interior between its lines before the skew (x0, y0, x1, y1).
    std::vector<std::array<int, 4>> interiors;
    // The table's box on the page (line centres, after the skew); on a page
    // of two tables the box of both. boxes: each drawn table's box but a
    // nested one, in the order of their truth tables.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<std::array<double, 4>> boxes;
};

// dpi 0: the seed picks 200 or 300; depth 0: the seed picks 1, 8 or 24.
// blockText false leaves the cells empty for PutCellWord.
FormSetPage MakeFormSetPage(FormKind kind, unsigned seed, int dpi = 0, int depth = 0, bool blockText = true);
// Puts a word image (1-bit rows of rowBytes, most significant bit first,
// 1 = black) in the middle of truth cell `cell` (on a touching form, on the
// cell's bottom line), turned with the page, and records its text; false
// (nothing drawn) when it does not fit the cell.
bool PutCellWord(FormSetPage& p, size_t cell, const std::string& text, const uint8_t* bits, int w, int h, int rowBytes);

// The page as a netpbm file: P4 (1 bit), P5 (grey) or P6 (colour).
std::vector<uint8_t> PageNetpbm(const FormSetPage& p);
// The truth as text: "kind seed dpi depth w h", then one line a cell
// "row col rowSpan colSpan x0 y0 x1 y1 table".
std::string TruthText(const FormSetPage& p);

// A page as a scan delivers it to a caller: the DIB of a native transfer
// (header, palette, bottom-up rows of 1, 8 or 24 bits), kept in a BMP file
// (the file header, then the DIB as it came). Read gives the DIB alone;
// false for a file that is no BMP of a whole DIB.
bool WriteDibFile(const std::string& path, const std::vector<uint8_t>& dib);
bool ReadDibFile(const std::string& path, std::vector<uint8_t>* dib);
// The place on a scan of `scanned` pixels of a place on the drawn page of
// `drawn` pixels along the same side: the scanner stretches a sheet's
// picture over its window (each pixel of the scan takes the picture's pixel
// under it), so a window a pixel or a few more than the picture (its size
// rounded) moves a 200 dpi page's places by 1 to 3 pixels.
double ScanPlace(double v, int drawn, int scanned);
// The truth text of a page (TruthText) on its scan of w x h pixels: the
// cells' sides moved by ScanPlace, the size the scan's.
std::string ScannedTruthText(const std::string& truth, int w, int h);
// The 1-bit reading of such a DIB, top row first: a pixel is black when
// its palette colour, or its colour, is under 128 in each of red, green and
// blue (the reading of a delivered page in the stack tests). An empty
// bitmap for a DIB of another depth or cut short.
Bitmap DibBits(const std::vector<uint8_t>& dib);

// The cells of table `index` of a library result (cell boxes and lines in
// cut-out coordinates, moved by dx, dy into the page): each side at the
// centre of its line at the middle of the cell; a side without a line at the
// cell's box, moved out by the library's margin off the lines. Rows and
// columns are those of the lines that bound the cells, as a caller reads
// them: the cells' sides numbered with NumberCells, turned back by the
// table's skew (the slope of its lines, weighted by their length), the
// cells carrying `index` as their table.
// secondGeneration: the table came from TableMain2's own ruled-line path,
// which labels a page of 250 dpi or less at its own resolution; TableMain
// (and the engine's table step) labels every page above 100 dpi at half.
std::vector<FormCell> ResultCells(const HYOU& table, int index, int dx, int dy, int dpi, bool secondGeneration = false);
// The skew of a library table's lines, degrees as the drawn page's: their
// slope weighted by their length, steep ones (diagonal rules) left out.
double LinesSkew(const HYOU& table);
// The same of a table block of the document flow, from its ruled lines'
// ends (the flow keeps each rule's slope, where the table export lays its
// lines level): the skew a caller has to read the export's marks with.
double DocumentBlockSkew(const DocBlock& table);
// A table block of the engine's document flow read as a library table: its
// cell nodes (the block's own, not its text), its ruled lines in the order
// the cells first name them, horizontal (tops and bottoms) and vertical,
// and each node's cell read with ResultCells from its box and four bounding
// lines, as table `index`.
struct DocumentBlockGrid {
    std::vector<const DocNode*> nodes;
    std::vector<const DocRuledLine*> horizontal, vertical;
    std::vector<FormCell> cells;
};
DocumentBlockGrid ReadDocumentBlock(const DocBlock& table, int index, int dpi);
// The cells of the table export's result (`yobl_ocr_table`, then
// `yobl_ocr_result`) read as a library table, as table `index`: a cell's
// lines run to its terminator line, its marks to its break mark, and its
// ruled-line marks (the marks before its text's own) are the lines along its
// sides. The engine lays each library line level on its centre row (or
// upright on its centre column), so a mark is read as its rule through the
// mark's middle at the page's skew (degrees, as the drawn page's; the
// export gives none, DocumentBlockSkew reads it from the document flow). On each
// side the line nearest the middle of the cell's text lines bounds it (a
// steep mark, a diagonal rule, is none); each cell is read with ResultCells
// from those four lines.
std::vector<FormCell> ExportCells(const OcrResultSet& set, int index, int dpi, double skewDegrees);
// The table blocks of a document: the page's, then those in their cells (a
// sub-table is a table block of the cell that holds it), each block once.
std::vector<const DocBlock*> DocumentTableBlocks(const DocumentStructure& doc);
// Numbers the rows and columns of cells: the rank of each edge among the
// distinct edges (within tol) of all the cells, spans likewise, the edges
// turned back by the page's skew about (cx, cy) first.
constexpr double kNumberingTolerance = 4.0;
void NumberCells(std::vector<FormCell>& cells, double tol, double skewDegrees, double cx, double cy);

// Matches found cells to the truth: a cell counts when each of its sides
// lies within tol pixels of a truth cell's, each truth cell matched once,
// and its rows, columns and spans are the truth cell's: spans equal, row
// and column equal up to one offset for each found table (a table numbers
// its rows and columns from its own first ones), the offset its cells
// matched by their boxes take most often (of those with the truth's spans).
// unmatchedTruth, when given, receives the truth cells no cell counts for;
// match, per truth cell, the index of the found cell that counts, -1 for
// none. boxes counts the cells matched by their boxes alone.
struct CellScore {
    int truth = 0, found = 0, matched = 0, boxes = 0;
    void Add(const CellScore& o) { truth += o.truth, found += o.found, matched += o.matched, boxes += o.boxes; }
    double Recall() const { return truth ? double(matched) / truth : 1.0; }
    double Precision() const { return found ? double(matched) / found : (truth ? 0.0 : 1.0); }
};
CellScore ScoreCells(const std::vector<FormCell>& truth, const std::vector<FormCell>& found, double tol,
                     std::vector<int>* unmatchedTruth = nullptr, std::vector<int>* match = nullptr);
// The same by the boxes alone (matched and boxes the same count): a cell
// counts when its sides lie within tol of a truth cell's, whatever its
// rows and columns.
CellScore ScoreCellBoxes(const std::vector<FormCell>& truth, const std::vector<FormCell>& found, double tol,
                         std::vector<int>* unmatchedTruth = nullptr, std::vector<int>* match = nullptr);

}  // namespace tabletest
