/*
 * Fills the last work table with cell, corner and line-piece records. The entry points pick
 * tables[tableCount - 1], so tableCount must be at least 1. Lines are named by index into the tate
 * (vertical) and yoko (horizontal) arrays, and a negative index means no line. Shape rectangles
 * and corner boxes are multiplied by s and narrowed to 16 bits, while the segment pieces stay
 * unscaled. Writing the pieces can also change the state and deletion mark of the lines.
 */
#include "ocr/tableocr/gen1/TableOutput.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/RunBuckets.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr const char* kOutUnit = "OutCellInf";

int16_t S16(int v) { return static_cast<int16_t>(v); }

bool Empty(const CellRect& r) {
    // Edges are compared as unsigned 16-bit values: 34000 is stored as -31536 but counts as 34000
    // here, so a rectangle from 30000 to 34000 is not taken for empty.
    return static_cast<uint16_t>(r.left) >= static_cast<uint16_t>(r.right) ||
           static_cast<uint16_t>(r.top) >= static_cast<uint16_t>(r.bottom);
}

bool SameRect(const CellRect& a, const CellRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The shape rectangles of a content cell (kind 0): strips of the interior
// lines of a merged cell, corner cuts of rounded corners, all clamped into
// the shrunk inner box.
int ContentRects(const CellWork& c, const CellWork* subs, int subCount, const TateLine* tate, const YokoLine* yoko,
                 const CmnWork* cmn, int s, CellRect* rects) {
    int n = 0;
    // This has no bound of its own: the n >= 16 tests ahead of the calls hold the strips to 16.
    auto add = [&](CellRect r) {
        for (int k = 0; k < n; ++k)
            if (SameRect(rects[k], r)) return;  // a line between two sub-cells gives one strip
        rects[n++] = r;
    };
    for (int k = 0; k < subCount; ++k) {
        const CellWork& sub = subs[k];
        for (const auto& [mine, whole] : {std::pair{sub.leftLine, c.leftLine}, std::pair{sub.rightLine, c.rightLine}}) {
            if (n >= 16) break;
            // A side on the merged cell's own outline is no interior line.
            if (mine == whole || mine < 0) continue;
            const TateLine& v = tate[mine];
            // The width comes from the line, the height from the sub-cell cut to the inner box.
            // With s = 2, a line at 30..32, a sub-cell from 10 to 60 and an inner box from 12 to
            // 50 give 60, 24, 64, 100.
            add(CellRect{S16(s * v.left), S16(s * std::max(sub.y0, c.innerTop)), S16(s * v.right),
                         S16(s * std::min(sub.y1, c.innerBottom))});
        }
        for (const auto& [mine, whole] : {std::pair{sub.topLine, c.topLine}, std::pair{sub.bottomLine, c.bottomLine}}) {
            if (n >= 16) break;
            if (mine == whole || mine < 0) continue;
            const YokoLine& h = yoko[mine];
            add(CellRect{S16(s * std::max(sub.x0, c.innerLeft)), S16(s * h.top), S16(s * std::min(sub.x1, c.innerRight)),
                         S16(s * h.bottom)});
        }
        if (n >= 16) break;
    }
    const int left = c.innerLeft, top = c.innerTop, right = c.innerRight, bottom = c.innerBottom;
    // The side of a corner cut, limited to the inner box: cornerSize 12 in a box 10..17 wide gives
    // 8.
    const int G = std::min({cmn ? cmn->cornerSize : 0, right - left + 1, bottom - top + 1});
    const int x0 = c.x0, x1 = c.x1, y0 = c.y0, y1 = c.y1;
    const int rightEdge = right < 2 ? 0 : s * (right - 1);
    auto cut = [&](CellRect r) {
        if (n >= kCellRectCapacity) return;
        // The slot is written first and counted only if it has an area, so the next cut overwrites
        // an empty one.
        rects[n] = r;
        if (!Empty(r)) ++n;
    };
    // Bits 0x80, 0x10, 0x40 and 0x20 select the top left, bottom left, top right and bottom right
    // cut. With s = 2, G = 8, x0 = 9, y0 = 19, left = 10 and top = 20 the first is 22, 41, 34, 55.
    if ((c.corners & 0x80) && left < x0 + G && top < y0 + G)
        cut({S16(s * (left + 1)), S16(s * (top + 1) - 1), S16(s * (x0 + G)), S16(s * (y0 + G + 1) - 1)});
    if ((c.corners & 0x10) && left < x0 + G && y1 - G < bottom)
        cut({S16(s * (left + 1)), S16(y1 < G ? s - 1 : s * (y1 - G + 1) - 1), S16(s * (x0 + G)),
             S16(s * (bottom + 1) - 1)});
    if ((c.corners & 0x40) && x1 - G < right && top < y0 + G)
        cut({S16(x1 <= G ? 0 : s * (x1 - G)), S16(s * (top + 1) - 1), S16(rightEdge), S16(s * (y0 + G + 1) - 1)});
    if ((c.corners & 0x20) && x1 - G < right && y1 - G < bottom)
        cut({S16(x1 <= G ? 0 : s * (x1 - G)), S16(y1 <= G ? s - 1 : s * (y1 - G + 1) - 1), S16(rightEdge),
             S16(s * (bottom + 1) - 1)});
    const int loTop = s * (top + 1) - 1, loLeft = s * (left + 1), hiBottom = s * bottom;
    // Right and bottom are raised, and left and top lowered, only after the first limits, so a
    // strip wholly outside the box collapses onto its border: with limits 11..49, 60..62 becomes
    // 49..49. It stays counted.
    for (int k = 0; k < n; ++k) {
        CellRect& r = rects[k];
        if (r.top < loTop) r.top = S16(loTop);
        if (r.left < loLeft) r.left = S16(loLeft);
        r.right = right < 2 ? 0 : S16(std::min<int>(r.right, rightEdge));
        if (r.bottom > hiBottom) r.bottom = S16(hiBottom);
        if (r.bottom < loTop) r.bottom = S16(loTop);
        if (r.right < loLeft) r.right = S16(loLeft);
        r.left = right < 2 ? 0 : S16(std::min<int>(r.left, rightEdge));
        if (r.top > hiBottom) r.top = S16(hiBottom);
    }
    return n;
}

}  // namespace

int OutCellInf(int tableCount, HyouWork* tables, int cellCount, const CellWork* cells, const TateLine* tate,
               const YokoLine* yoko, const CmnWork* cmn, int s) {
    HyouWork& t = tables[tableCount - 1];
    int b = 0, i = 0;
    // A group is a head cell followed by its sub-cells; b walks the heads and i the records. With
    // subCells 0, 2, 0 the heads are at 0, 1 and 4 and three records come out.
    while (b < cellCount && i < cellCount) {
        const CellWork& c = cells[b];
        CellInf& o = t.cells[i];
        o.left = c.innerLeft, o.top = c.innerTop, o.right = c.innerRight, o.bottom = c.innerBottom;
        o.rightLine = c.rightLine, o.topLine = c.topLine, o.leftLine = c.leftLine, o.bottomLine = c.bottomLine;
        // A diagonal overrides the cell's kind and so also keeps it away from ContentRects.
        o.kind = c.diagonal ? 2 : c.kind;
        o.x0 = c.x0, o.x1 = c.x1, o.y0 = c.y0, o.y1 = c.y1;
        o.rects = nullptr;
        o.rectCount = 0;
        const int subs = std::max(c.subCells, 0);
        // A group of more than 16 sub-cells gets no list and ends like a failed allocation: null,
        // count 0.
        if (subs < 17)
            o.rects = static_cast<CellRect*>(tracked_calloc(kCellRectCapacity, sizeof(CellRect), kOutUnit, __LINE__));
        if (o.rects) {
            if (o.kind == 1 || o.kind == 2) {
                CellRect& r = o.rects[0];
                // The same shrunk box that ContentRects clamps to: with s = 2, the inner box 10,
                // 20, 50, 40 gives 22, 41, 98, 80.
                r = CellRect{S16(s * (c.innerLeft + 1)), S16(s * (c.innerTop + 1) - 1),
                             S16(c.innerRight < 2 ? 0 : s * (c.innerRight - 1)), S16(s * c.innerBottom)};
                o.rectCount = (r.left >= r.right || r.top >= r.bottom) ? 0 : 1;
            } else {
                // The sub-cell count is cut to the cells left, so a last group claiming more does
                // not read past cellCount.
                o.rectCount = static_cast<int16_t>(
                    ContentRects(c, cells + b + 1, std::min(subs, cellCount - b - 1), tate, yoko, cmn, s, o.rects));
            }
        }
        b += subs + 1;
        ++i;
    }
    t.cellCount = i;
    return 0;
}

int OutCornerInf(int tableCount, HyouWork* tables, const CmnWork* cmn, const TateLine* tate, const YokoLine* yoko,
                 int s, int* pageCounter) {
    HyouWork& t = tables[tableCount - 1];
    const int n = cmn->frames ? cmn->frameCount : 0;
    CornerInf* out = nullptr;
    if (n > 0) {
        out = static_cast<CornerInf*>(tracked_calloc(static_cast<size_t>(n), sizeof(CornerInf), "OutCornerInf", __LINE__));
        if (!out) return 10;
    }
    // Stored before the loop: after a return of 20 the count is still n, and the records not
    // reached are zero.
    t.corners = out;
    t.cornerCount = n;
    auto yokoBox = [&](int index, int16_t* box) {
        // A missing side leaves its box zeroed and adds no thickness.
        if (index < 0) return 0.0f;
        const YokoLine& l = yoko[index];
        // A slanted line is flattened to its middle row: 100 and 105 give 102.
        const int mid = (l.yStart + l.yEnd) / 2;
        box[0] = S16(s * l.xs), box[1] = S16(s * mid), box[2] = S16(s * l.xe), box[3] = S16(s * mid);
        return l.thickness;
    };
    auto tateBox = [&](int index, int16_t* box) {
        if (index < 0) return 0.0f;
        const TateLine& l = tate[index];
        const int mid = (l.xTop + l.xBottom) / 2;
        box[0] = S16(s * mid), box[1] = S16(s * l.top), box[2] = S16(s * mid), box[3] = S16(s * l.bottom);
        return l.thickness;
    };
    for (int j = 0; j < n; ++j) {
        // The counter carries over between calls and is tested before it is raised: starting from
        // 0, 101 corners are written and the next one returns 20.
        if (*pageCounter > 100) return 20;
        const HyouFrame& e = cmn->frames[j];
        CornerInf& c = out[j];
        c.box[0] = S16(s * (e.x0 - 1)), c.box[1] = S16(s * (e.y0 - 1));
        c.box[2] = S16(s * (e.x1 + 1)), c.box[3] = S16(s * (e.y1 + 1));
        const float a = yokoBox(e.top, c.lineA), d = tateBox(e.right, c.lineD);
        const float b = yokoBox(e.bottom, c.lineB), cc = tateBox(e.left, c.lineC);
        c.index[0] = e.top, c.index[1] = e.bottom, c.index[2] = e.left, c.index[3] = e.right;
        c.rounded = static_cast<int8_t>(e.corners & 0xFF);
        c.cornerSize = S16(s * cmn->cornerSize);
        c.skip = static_cast<int16_t>(e.kind & 0xFFFF);
        // The divisor stays 4 when sides are missing: two sides of thickness 4 alone give 2.
        c.thickness = (d + a + b + cc) * 0.25f;
        ++*pageCounter;
    }
    return 0;
}

namespace {

// A line's extent along it (a0..a1) and across it (c0..c1).
struct LineSpan {
    int a0, a1, c0, c1;
};
LineSpan Span(const YokoLine& l) { return {std::min(l.xs, l.leftReach), std::max(l.xe, l.rightReach), l.top, l.bottom}; }
LineSpan Span(const TateLine& l) {
    return {std::min(l.top, l.topReach), std::max(l.bottom, l.bottomReach), l.left, l.right};
}

// Serves both directions. Records are packed at w, so after a skipped line a record's position no
// longer equals its line index. Each record holds a piece list allocated for it alone.
template <class Line, class Run, class PieceOf, class Fallback>
int WriteSegments(SegmtInf* segs, int* segCount, int lineCount, Line* lines, int runCount, const Run* runs, int mode,
                  bool diagonalKept, PieceOf pieceOf, Fallback fallback) {
    if (lineCount == 0) return 0;
    *segCount = 0;
    auto ownerOf = [](const Run& r) { return r.line; };
    RunBuckets buckets(runs, runCount, lineCount, ownerOf);
    // The lines-only reading keeps every line, but not a solid one the
    // extraction took out (deletion mark -1) that lies along a line it kept,
    // within its rows (columns) and its length: a piece merged into that
    // line, or its double. Kept, such a piece stood beside its line, flat
    // where the line was turned with the page, and took cells' sides off the
    // rule. Dotted lines taken out stay: a dashed rule's end is carried by
    // them where the kept line along it stops short.
    std::vector<uint8_t> taken;
    // The marks are copied first because the loop below clears deleted on the lines it keeps; read
    // live, a line kept again could cover a later one. Outside mode 1 the copy is empty, so
    // covered must not be called there.
    if (mode == 1)
        for (int l = 0; l < lineCount; ++l) taken.push_back(lines[l].deleted == -1 ? 1 : 0);
    const int tol = g_tablePage.gapTol2;
    const auto covered = [&](int l) {
        const LineSpan a = Span(lines[l]);
        for (int m = 0; m < lineCount; ++m) {
            if (m == l || taken[m]) continue;
            const LineSpan b = Span(lines[m]);
            if (b.a0 <= a.a0 + tol && b.a1 >= a.a1 - tol && b.c0 <= a.c1 && a.c0 <= b.c1) return true;
        }
        return false;
    };
    int w = 0;
    for (int l = 0; l < lineCount; ++l) {
        Line& line = lines[l];
        SegmtInf& rec = segs[w];
        rec.pieceCount = 0;
        if ((mode == 1 && !(taken[l] && line.kind != 1 && covered(l))) || (diagonalKept && line.kind == 3)) {
            line.state = 1;
            line.deleted = 0;
        }
        // Every line that the table's segment filter reads a record for gets
        // one: the kept lines, and the others whose link word is 0.
        const bool kept = line.state == 1 && line.deleted != -1;
        // w does not move here, so the next line takes over this record.
        if (!kept && line.link != 0) continue;
        int n = 0;
        buckets.ForEach(l, runs, ownerOf, [&](int) { ++n; });
        // Room for one piece even without runs, since the fallback then fills it.
        auto* pieces =
            static_cast<SegmtPiece*>(tracked_calloc(static_cast<size_t>(n ? n : 1), sizeof(SegmtPiece), "OutSegmt", __LINE__));
        // The failed record is left out of the count; the w lists before it stay with the table.
        if (!pieces) {
            *segCount = w;
            return 10;
        }
        int k = 0;
        buckets.ForEach(l, runs, ownerOf, [&](int i) { pieces[k++] = pieceOf(runs[i]); });
        if (!n) pieces[k++] = fallback(line);
        rec.pieces = pieces;
        rec.pieceCount = k;
        ++w;
    }
    *segCount = w;
    return 0;
}

}  // namespace

int OutSegmt(int tableCount, HyouWork* tables, int lineCount, YokoLine* lines, int runCount, const YokoRun* runs,
             int mode) {
    HyouWork& t = tables[tableCount - 1];
    return WriteSegments(
        t.hSegs, &t.hSegCount, lineCount, lines, runCount, runs, mode, g_tableMode.keepDiagonal != 0,
        [](const YokoRun& r) { return SegmtPiece{r.leftReach, r.top, r.rightReach, r.bottom, r.flag & 0x7FFFFFFF}; },
        [](const YokoLine& l) { return SegmtPiece{l.leftReach, l.top, l.rightReach, l.bottom, 0}; });
}

int OutSegmt(int tableCount, HyouWork* tables, int lineCount, TateLine* lines, int runCount, const TateRun* runs,
             int mode) {
    HyouWork& t = tables[tableCount - 1];
    return WriteSegments(
        t.vSegs, &t.vSegCount, lineCount, lines, runCount, runs, mode, false,
        [](const TateRun& r) { return SegmtPiece{r.left, r.topReach, r.right, r.bottomReach, r.kind & 0x7FFFFFFF}; },
        [](const TateLine& l) { return SegmtPiece{l.left, l.topReach, l.right, l.bottomReach, 0}; });
}
