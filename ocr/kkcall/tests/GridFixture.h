// A second-generation extraction made by hand with its truth known: a grid
// record of rows x columns cells between full-length ruled lines, and the
// first table of an extraction result holding the lines, the cells (with
// the closing entry) and the frames the grid's cells are numbered into.
// Cell (r, c) spans x 100 + 200 c .. 300 + 200 c, y 50 + 100 r .. 150 + 100 r
// in region coordinates.
#pragma once

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ColorTableRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/tableocr/TableRecords.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace kktest {

// Builds the input of a table extraction twice over: as index-based grid records held in vectors,
// and as a tracked-memory result holding the same geometry in coordinates. The constructor fills
// the vectors, a test may then alter them, and Build() points the grid at them and allocates the
// result. Cell order ties the two together: entry i of the cell vector and node i of the table are
// the same cell. The destructor releases the tracked blocks.
inline OcrBox GBox(int x1, int y1, int x2, int y2) {
    return OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                  static_cast<uint16_t>(y2)};
}

struct GridFixture {
    int rows, columns, frames;
    std::vector<int32_t> row_y, column_x;
    std::vector<GridLine> h, v;
    std::vector<GridCell> cells;
    GridInfo grid{};
    ColorTableExtraction result{};
    std::vector<uint8_t> patch;

    // assign(r, c, cell) sets the cell's table and frame numbers (both 0
    // by default) and anything else a case needs.
    GridFixture(int r, int c, int f, const std::function<void(int, int, GridCell&)>& assign = {})
        : rows(r), columns(c), frames(f) {
        for (int i = 0; i <= rows; ++i) row_y.push_back(50 + 100 * i);
        for (int i = 0; i <= columns; ++i) column_x.push_back(100 + 200 * i);
        for (int i = 0; i <= rows; ++i) h.push_back(GridLine{0, 0, 0, i, columns, i, 1});
        for (int i = 0; i <= columns; ++i) v.push_back(GridLine{0, 0, i, 0, i, rows, 1});
        // Row by row, since Build() recovers a cell's place from its index: with 3 columns, index
        // 4 is row 1, column 1.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                GridCell g{};
                g.cornerCount = 4;
                g.column = x, g.row = y, g.columnSpan = g.rowSpan = 1;
                g.leftLine = x, g.topLine = y, g.rightLine = x + 1, g.bottomLine = y + 1;
                g.parent = -1;
                // Runs after the defaults, so a case can override any of them.
                if (assign) assign(y, x, g);
                cells.push_back(g);
            }
        // 1000 / 8 + 1 = 126 bytes a row whatever the column count; 2 rows of cells give 251 pixel
        // rows, 31626 bytes. Build() sets the same row size and height on the image.
        patch.assign(static_cast<size_t>(CellsRight() / 8 + 1) * (50 + 100 * rows + 1), 0x5A);
    }
    ~GridFixture() { kkcall_color_free_tables(&result); }
    static int CellsRight() { return 1000; }

    // The grid record over the vectors and the result in tracked blocks;
    // false when memory runs out.
    bool Build() {
        // A repeated Build() would otherwise lose the earlier blocks.
        kkcall_color_free_tables(&result);
        // The grid borrows the vectors' storage: edits to elements show through it, and offsets
        // the extraction adds land in row_y and column_x. Growing a vector afterwards could leave
        // these pointers dangling.
        grid = GridInfo{static_cast<int32_t>(row_y.size()),
                        row_y.data(),
                        static_cast<int32_t>(column_x.size()),
                        column_x.data(),
                        static_cast<int32_t>(h.size()),
                        h.data(),
                        static_cast<int32_t>(v.size()),
                        v.data(),
                        static_cast<int32_t>(cells.size()),
                        cells.data(),
                        frames,
                        nullptr};
        result.tables = static_cast<ColorTableResult*>(OCR_CALLOC(1, sizeof(ColorTableResult)));
        if (!result.tables) return false;
        // Set before the table is filled, so that the destructor can reach a partly built one.
        result.count = 1;
        ColorTableResult& t = result.tables[0];
        const auto line = [](int x1, int y1, int x2, int y2, uint32_t style) {
            auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
            if (l) l->box = GBox(x1, y1, x2, y2), l->kind = 1, l->weight = 3.0f, l->style = style;
            return l;
        };
        const int right = 100 + 200 * columns, bottom = 50 + 100 * rows;
        // Sized by all lines, including those a case marks as not present.
        t.lines1 = static_cast<DocRuledLine**>(OCR_CALLOC(h.size(), sizeof(DocRuledLine*)));
        t.lines2 = static_cast<DocRuledLine**>(OCR_CALLOC(v.size(), sizeof(DocRuledLine*)));
        t.nodes = static_cast<DocNode**>(OCR_CALLOC(cells.size() + 1, sizeof(DocNode*)));
        // At least one entry, as a zero-size request may return null and pass for a failure.
        t.cells = static_cast<DocCell**>(OCR_CALLOC(frames > 0 ? frames : 1, sizeof(DocCell*)));
        if (!t.lines1 || !t.lines2 || !t.nodes || !t.cells) return false;
        for (int i = 0; i <= rows; ++i)
            if (!(t.lines1[t.line1_count++] = line(100, row_y[i], right, row_y[i], 1))) return false;
        for (int i = 0; i <= columns; ++i)
            if (!(t.lines2[t.line2_count++] = line(column_x[i], 50, column_x[i], bottom, 2))) return false;
        for (size_t i = 0; i <= cells.size(); ++i) {
            auto* n = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
            if (!n) return false;
            // Linked in before its exclusions are allocated, so a failure there does not strand
            // the node.
            t.nodes[t.node_count++] = n;
            // The closing entry has no cell behind it; stopping here keeps the index from reaching
            // past row_y. A 2 x 2 grid has 5 nodes.
            if (i == cells.size()) {
                n->flags = 0x80000000u;
                break;
            }
            const int x = static_cast<int>(i) % columns, y = static_cast<int>(i) / columns;
            // Inset by 2 from the lines: cell 0 spans 102, 52 to 298, 148.
            n->box = GBox(column_x[x] + 2, row_y[y] + 2, column_x[x + 1] - 2, row_y[y + 1] - 2);
            n->exclusions = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox)));
            if (!n->exclusions) return false;
            n->exclusions[0] = GBox(n->box.x1 + 10, n->box.y1 + 10, n->box.x1 + 20, n->box.y1 + 20);
            n->exclusion_count = 1;
        }
        for (int f = 0; f < frames; ++f) {
            auto* fr = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
            if (!fr) return false;
            t.cells[t.cell_count++] = fr;
            // Starts inverted so the first cell replaces every side; a frame without cells keeps
            // x2 at 0 and gets an all-zero box below.
            OcrBox b{0xFFFF, 0xFFFF, 0, 0};
            for (size_t i = 0; i < cells.size(); ++i) {
                // A cell numbered at or above the frame count joins no frame here.
                if (cells[i].blockIndex != f) continue;
                const OcrBox& c = t.nodes[i]->box;
                b = GBox(std::min(b.x1, c.x1), std::min(b.y1, c.y1), std::max(b.x2, c.x2), std::max(b.y2, c.y2));
            }
            fr->box = b.x2 ? b : GBox(0, 0, 0, 0);
            fr->flags = 1, fr->frame_weight = 2.5f, fr->corner_flags = 3, fr->corner_value = 7;
        }
        result.image.pixels = static_cast<uint8_t*>(OCR_MALLOC(patch.size()));
        if (!result.image.pixels) return false;
        // Copied, so patch stays available to compare with the image the block receives.
        std::memcpy(result.image.pixels, patch.data(), patch.size());
        result.image.row_bytes = CellsRight() / 8 + 1;
        result.image.height = bottom + 1;
        return true;
    }
    const ColorTableResult& Table() const { return result.tables[0]; }
};

}  // namespace kktest
