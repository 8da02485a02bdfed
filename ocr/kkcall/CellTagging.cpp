/*
 * Sorts table cells by the ink found inside them, then gives each blank or one-sided cell the
 * numbers of the filled cells above it and to its left. cell_tagging resets the cells, TagMarks
 * settles the type of each candidate from the page bitmap, and FindHeads walks between neighbours
 * afterwards, because its walks test their final types. Neighbours are matched by the line numbers
 * in their links, not by list position. Records are changed in place, so a failure during marking
 * leaves earlier cells already updated.
 */
#include "ocr/kkcall/CellTagging.h"

#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/kkcall/TableRegion4.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kBlank = 0, kOneSide = 1, kFilled = 3;
constexpr uint32_t kMaxCells = 5999;
constexpr int kMaxHeads = 5;

// Indices into a cell's links. Two cells touch when they share a line number, as when the upper
// one's kBottom equals the lower one's kTop.
enum Link { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

bool Filled(const LinkedCell& c) { return c.type == kFilled; }

// The marks of a filled cell: its type and blank part. 0, or 1 / the cut's
// code.
int TagMarks(const uint8_t* pixels, int row_bytes, int page_rows, LinkedCell* cell) {
    // The window is inset by 3 pixels so that ink on the cell's edge does not count as a mark. The
    // clamps keep it at least one pixel wide and high in a tiny cell.
    const OcrBox& b = cell->box;
    const int x0 = std::min(b.x1 + 3, static_cast<int>(b.x2)), y0 = std::min(b.y1 + 3, static_cast<int>(b.y2));
    const int x1 = std::max(b.x2 - 3, x0), y1 = std::max(b.y2 - 3, y0);
    uint8_t* window = nullptr;
    int bytes = 0, rows = 0;
    if (const int rc = bitimage_cut_window(pixels, row_bytes, page_rows, x0, y0, x1, y1, &window, &bytes, &rows))
        return rc;
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    int32_t bands = 0;
    int32_t* band_index = nullptr;
    const LabelWindow lw{0, 0, static_cast<uint16_t>(bytes * 8 - 1), static_cast<uint16_t>(rows - 1)};
    const int labelled = clabel_label_window(&rects, &n, window, bytes * 8, rows, bytes, &bands, &band_index, &lw);
    OCR_FREE(window);
    OCR_FREE(band_index);
    if (labelled == 1) {
        OCR_FREE(rects);
        return 1;
    }
    int mx0 = 0x7FFFFFFF, my0 = 0x7FFFFFFF, mx1 = -1, my1 = -1;
    for (uint16_t i = 0; labelled == 0 && rects && i < n; ++i) {
        const LabelRect& r = rects[i];
        // A component is ignored only if it is at most 3 pixels in both directions; a 4 by 1
        // stroke still counts.
        if (r.x2 - r.x1 + 1 <= 3 && r.y2 - r.y1 + 1 <= 3) continue;
        mx0 = std::min<int>(mx0, r.x1);
        my0 = std::min<int>(my0, r.y1);
        mx1 = std::max<int>(mx1, r.x2);
        my1 = std::max<int>(my1, r.y2);
    }
    OCR_FREE(rects);
    // No component, or only specks: the cell is blank.
    if (labelled != 0 || mx1 < 0) {
        // Labelling codes other than 0 and 1 also end here. The blank part stays the whole box, as
        // cell_tagging set it.
        cell->type = kBlank;
        return 0;
    }
    mx0 += x0, mx1 += x0, my0 += y0, my1 += y0;
    const int W = b.x2 - b.x1 + 1, H = b.y2 - b.y1 + 1;
    // The marks are one-sided when they all lie within a third of the cell at one edge. With x
    // from 100 to 399, W is 300; marks starting at 320 give 79 * 3 = 237, which is below 300.
    // Otherwise the cell stays filled.
    if (!((b.x2 - mx0) * 3 < W || (mx1 - b.x1) * 3 < W || (b.y2 - my0) * 3 < H || (my1 - b.y1) * 3 < H)) return 0;
    cell->type = kOneSide;
    const int gl = mx0 - b.x1 + 1, gr = b.x2 - mx1 + 1, gt = my0 - b.y1 + 1, gb = b.y2 - my1 + 1;
    const int gx = std::max(gl, gr), gy = std::max(gt, gb);
    OcrBox blank = b;
    // Compares gx / W with gy / H without dividing, so the relatively larger gap picks the
    // direction. If those marks end at 390 and gy is 11 with H 60, then 60 * 221 exceeds 11 * 300,
    // and the blank part becomes x 100 to 319.
    if (H * gx <= gy * W) {
        if (gb < gt)
            blank.y2 = static_cast<uint16_t>(std::max(my0 - 1, static_cast<int>(b.y1)));
        else
            blank.y1 = static_cast<uint16_t>(std::min(my1 + 1, static_cast<int>(b.y2)));
    } else {
        if (gr < gl)
            blank.x2 = static_cast<uint16_t>(std::max(mx0 - 1, static_cast<int>(b.x1)));
        else
            blank.x1 = static_cast<uint16_t>(std::min(mx1 + 1, static_cast<int>(b.x2)));
    }
    cell->blank = blank;
    return 0;
}

struct Heads {
    // Points into the cell itself, so Add writes the result directly. Unused slots keep the zero
    // written beforehand, which no head number equals.
    int32_t* list;
    int count = 0;
    bool Add(int32_t number) {
        if (count >= kMaxHeads) return false;
        list[count++] = number;
        return true;
    }
};

// The heads of one blank cell of a record whose cells are numbered from
// base + 1.
void FindHeads(LinkedCell* cells, int32_t n, int32_t start, int32_t base) {
    LinkedCell& s = cells[start];
    const auto find = [&](int32_t cur, auto&& fits) {
        // The first match in list order wins. Leaving out start keeps a walk from returning to its
        // origin, and the step limits in the walks end any other loop.
        for (int32_t o = 0; o < n; ++o)
            if (o != start && o != cur && fits(cells[o], cells[cur])) return o;
        return int32_t{-1};
    };
    const auto below = [&](int32_t o, Link side) {
        for (int32_t p = 0; p < n; ++p)
            if (p != o && cells[p].links[kTop] == cells[o].links[kBottom] && cells[p].links[side] == cells[o].links[side])
                return true;
        return false;
    };
    const auto right_of = [&](int32_t o, Link side) {
        for (int32_t p = 0; p < n; ++p)
            if (p != o && cells[p].links[kLeft] == cells[o].links[kRight] && cells[p].links[side] == cells[o].links[side])
                return true;
        return false;
    };
    // A straight walk: filled cells from the first met on are heads, the
    // first unfilled one after a head ends it. Returns the cell it ended on.
    const auto straight = [&](Heads& heads, auto&& fits) {
        // Unfilled cells are passed over until the first head. When an unfilled cell or a full
        // list stops the walk after that, cur is still the last head, and the spanning walk goes
        // on from there.
        int32_t cur = start;
        bool added = false;
        for (int32_t step = 0; step < n; ++step) {
            const int32_t o = find(cur, fits);
            if (o < 0) break;
            if (Filled(cells[o])) {
                if (!heads.Add(base + o + 1)) break;
                added = true;
            } else if (added) {
                break;
            }
            cur = o;
        }
        return cur;
    };
    const auto spanning = [&](Heads& heads, int32_t cur, auto&& fits, auto&& aligned) {
        for (int32_t step = 0; step < n; ++step) {
            const int32_t o = find(cur, fits);
            if (o < 0 || !Filled(cells[o]) || !aligned(o) || !heads.Add(base + o + 1)) return;
            cur = o;
        }
    };
    // Column heads: upwards.
    Heads column{s.column_heads};
    const int32_t up_end = straight(column, [](const LinkedCell& o, const LinkedCell& c) {
        return o.links[kBottom] == c.links[kTop] && o.links[kLeft] == c.links[kLeft] && o.links[kRight] == c.links[kRight];
    });
    if (column.count == 0 || Filled(cells[up_end]))
        spanning(
            column, up_end,
            [](const LinkedCell& o, const LinkedCell& c) {
                // The upper cell must cover the lower one's width, with 10 pixels of slack at each
                // side. The below checks also require cells under it that start at its left line
                // and end at its right line.
                return o.links[kBottom] == c.links[kTop] && o.box.x2 >= c.box.x2 - 10 && o.box.x1 <= c.box.x1 + 10;
            },
            [&](int32_t o) { return below(o, kLeft) && below(o, kRight); });
    // Row heads: to the left.
    Heads row{s.row_heads};
    const int32_t left_end = straight(row, [](const LinkedCell& o, const LinkedCell& c) {
        return o.links[kRight] == c.links[kLeft] && o.links[kTop] == c.links[kTop] && o.links[kBottom] == c.links[kBottom];
    });
    spanning(
        row, left_end,
        [](const LinkedCell& o, const LinkedCell& c) {
            // A spanning row head must also be at least 20 pixels taller: beside a cell with y 120
            // to 150, one with y 100 to 160 qualifies, 60 against 30.
            return o.links[kRight] == c.links[kLeft] && o.box.y2 >= c.box.y2 - 10 && o.box.y1 <= c.box.y1 + 10 &&
                   (o.box.y2 - o.box.y1) - (c.box.y2 - c.box.y1) >= 20;
        },
        [&](int32_t o) { return right_of(o, kTop) && right_of(o, kBottom); });
}

}  // namespace

int cell_tagging(const uint8_t* pixels, int page_width, int page_rows, uint32_t count, TableRegion4* records) {
    if (!records) return 0;
    // 1. Limits, before anything changes.
    for (uint32_t r = 0; r < count; ++r) {
        const TableRegion4& t = records[r];
        if (t.cell_count > kMaxCells) return 14;
        if ((!t.cells || t.cell_count == 0) && t.frames && t.frame_count > 0 && t.frames[0].kind == 0) return 14;
    }
    // 2. Every cell from its library kind and provisional numbers.
    for (uint32_t r = 0; r < count; ++r)
        for (uint32_t c = 0; records[r].cells && c < records[r].cell_count; ++c) {
            LinkedCell& cell = records[r].cells[c];
            // Must be tested before row is overwritten below. Such a cell keeps its fields and
            // gets neither marks nor heads of its own.
            if (cell.row == -1) continue;
            std::memset(cell.row_heads, 0, sizeof(cell.row_heads));
            std::memset(cell.column_heads, 0, sizeof(cell.column_heads));
            cell.spare1 = cell.spare2 = 0;
            std::memset(cell.text, 0, sizeof(cell.text));
            cell.blank = cell.box;
            cell.row = static_cast<int16_t>(cell.links[kTop] & 0xFFFF);
            cell.column = static_cast<int16_t>(cell.links[kLeft] & 0xFFFF);
            // Incoming codes differ from the ones stored: 1 becomes kBlank and 0 becomes kFilled.
            // Running this again on tagged cells would therefore read a blank cell as filled.
            cell.type = cell.type == 1 ? kBlank : cell.type == 0 ? kFilled : cell.type;
        }
    // 3. The marks of every filled cell.
    const int row_bytes = (page_width + 7) / 8;
    for (uint32_t r = 0; r < count; ++r)
        for (uint32_t c = 0; records[r].cells && c < records[r].cell_count; ++c) {
            LinkedCell& cell = records[r].cells[c];
            if (cell.row == -1 || cell.type != kFilled) continue;
            if (const int rc = TagMarks(pixels, row_bytes, page_rows, &cell)) return rc;
        }
    // 4. The heads of blank and half-blank cells, by running cell number.
    int32_t base = 0;
    for (uint32_t r = 0; r < count; ++r) {
        TableRegion4& t = records[r];
        const auto n = static_cast<int32_t>(t.cell_count);
        for (int32_t c = 0; t.cells && c < n; ++c)
            if (t.cells[c].row != -1 && (t.cells[c].type == kBlank || t.cells[c].type == kOneSide))
                FindHeads(t.cells, n, c, base);
        // One number is skipped between records: with 3 cells in the first, its numbers are 1 to 3
        // and the second record starts at 5.
        base += n + 1;
    }
    return 0;
}
