/*
 * Decides for each cell whether a diagonal crosses it, and turns the findings into line records.
 * tbl_find_cell_diagonals scales a cell's inner box to the full page, lets TraceDiagonal follow
 * the line from both ends in strides of 31 columns, and then drops a candidate that Thin finds
 * repeated beside itself or whose cell is too dark. The flag stays in the cell for
 * tbl_add_diagonal_lines, so the finder has to run first on the same cells. Page size and stretch
 * factor come from the shared g_tablePage, which must describe the page passed in.
 */
#include "ocr/tableocr/gen1/CellDiagonals.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels are packed eight to a byte, leftmost in the high bit: x = 10 is bit 5 of byte 1. A point
// off the page reads as not set, so the tracer can probe past an edge without bounds tests of its
// own.
struct FullPage {
    const uint8_t* bits;
    size_t stride;
    int width, height;
    bool At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return (bits[stride * y + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
};

// The search box of one cell at full scale and its slope.
struct DiagBox {
    int left, right, top, bottom;
    int W, H, T, d;
};

// d is the rise over one stride: W = 310 and H = 155 give 15. A box emptied by the corner insets
// gets 0, and Step leaves it before dividing by W because no stride fits.
DiagBox MakeBox(int left, int right, int top, int bottom, int T) {
    DiagBox b{left, right, top, bottom, right - left + 1, bottom - top + 1, T, 0};
    b.d = b.W > 0 ? 31 * b.H / b.W : 0;
    return b;
}

// Whether the column x holds the line near row `expected` (2 rows either way).
bool Hit(const FullPage& p, int x, int expected) {
    if (expected <= 0) return false;
    if (p.At(x, expected)) return true;
    const int tolerance = expected == 1 ? 1 : 2;
    for (int k = 1; k <= tolerance; ++k)
        if (p.At(x, expected + k) || p.At(x, expected - k)) return true;
    return false;
}

// One tracer step from (x, y) with travel direction (sx, sy); on success the
// reached point.
bool Step(const FullPage& p, const DiagBox& b, int sx, int sy, int& x, int& y) {
    // The stride is tried shifted along x first, by up to T - 1 columns, and only then along y,
    // which takes up a gap or a drift. A larger shift only moves the end further out, so the first
    // end outside the box stops the search.
    for (int j = 0; j < b.T; ++j) {
        const int endX = x + sx * (30 + j), endY = y + sy * b.d;
        if (endX < b.left || endX > b.right) break;
        if (endY < b.top || endY > b.bottom) break;
        int hits = 0;
        for (int s = 1; s <= 31; ++s)
            if (Hit(p, x + sx * (j + s - 1), y + sy * (s * b.H / b.W))) ++hits;
        // At least 25 of the 31 columns must hit, so a broken rule may miss six. Success moves x
        // by 30 or more, which is what ends the callers' loops at the box edge.
        if (hits > 24) {
            x = endX;
            y = endY;
            return true;
        }
    }
    for (int j = 0; j < b.T; ++j) {
        const int endX = x + sx * 30, endY = y + sy * (b.d + j);
        if (endX < b.left || endX > b.right) break;
        if (endY < b.top || endY > b.bottom) break;
        int hits = 0;
        for (int s = 1; s <= 31; ++s)
            if (Hit(p, x + sx * (s - 1), y + sy * (s * b.H / b.W + j))) ++hits;
        if (hits > 24) {
            x = endX;
            y = endY;
            return true;
        }
    }
    return false;
}

// The trace of one diagonal: rising (front from the bottom-left corner going
// up) or falling (front from the top-left going down).
bool TraceDiagonal(const FullPage& p, const DiagBox& b, bool rising) {
    const int xmid = (b.left + b.right) / 2;
    const int fsy = rising ? -1 : 1;
    int fx = b.left, fy = rising ? b.bottom : b.top;
    int bx = b.right, by = rising ? b.top : b.bottom;
    bool front = false, back = false;
    // Both traces stop once past the middle and keep their position, so the follow-ups below
    // resume from there. Two halves that pass the middle are enough; a lone one must come within
    // about T columns of the far side.
    while (Step(p, b, 1, fsy, fx, fy))
        if (fx > xmid) {
            front = true;
            break;
        }
    while (Step(p, b, -1, -fsy, bx, by))
        if (bx < xmid) {
            back = true;
            break;
        }
    if (front && back) return true;
    if (front) {
        while (Step(p, b, 1, fsy, fx, fy))
            if (fx >= b.right - b.T) return true;
        return false;
    }
    if (back) {
        while (Step(p, b, -1, -fsy, bx, by))
            if (rising ? bx <= b.left + b.T : bx < b.left + b.T) return true;
        return false;
    }
    return false;
}

// Whether the line (x1, ya) .. (x2, yb) is a single thin rule: its copies
// displaced sideways by 30 % to 50 % of the width must not be dark too.
bool Thin(const FullPage& p, int x1, int ya, int x2, int yb, bool rising) {
    const int w = x2 - x1 + 1, e = std::abs(ya - yb) + 1;
    const int dir = rising ? -1 : 1;  // rows along the line to the right
    // With w = 200 the copies start 60 to 100 columns right of x1, still at row ya and with the
    // same slope. A copy more than 80 % dark points to a filled area or parallel strokes. The
    // second loop does the same from the right end.
    for (int i = x1 + 30 * w / 100; i <= x1 + 50 * w / 100; ++i) {
        int n = 0;
        for (int c = i; c <= x2 - 1; ++c) n += p.At(c, ya + dir * ((c - i + 1) * e / w));
        if (n > (x2 - i) * 80 / 100) return false;
    }
    for (int j = x2 - 30 * w / 100; j >= x2 - 50 * w / 100; --j) {
        int n = 0;
        for (int c = j; c >= x1 + 1; --c) n += p.At(c, yb - dir * ((j - c + 1) * e / w));
        if (n > (j - x1) * 80 / 100) return false;
    }
    return true;
}

int BlackIn(const FullPage& p, int left, int right, int top, int bottom) {
    int n = 0;
    const int x0 = std::max(left, 0), x1 = std::min(right, p.width - 1);
    for (int y = std::max(top, 0); y <= std::min(bottom, p.height - 1); ++y)
        n += tbl_bits_count(p.bits + p.stride * y, x0, x1);
    return n;
}

}  // namespace

void tbl_find_cell_diagonals(const uint8_t* page, CellWork* cells, int count, int, int, int, int,
                             const CmnWork* cmn) {
    const int f = g_tablePage.stretch;
    const FullPage p{page, static_cast<size_t>((g_tablePage.fullWidth + 7) / 8), g_tablePage.fullWidth,
                     g_tablePage.fullHeight};
    const int moved = (cmn ? cmn->lineWidth : 0) * f;
    for (int c = 0; c < count; ++c) {
        CellWork& cell = cells[c];
        cell.diagonal = 0;
        const int left = f * cell.innerLeft, right = f * cell.innerRight;
        const int top = f * cell.innerTop, bottom = f * cell.innerBottom;
        const int W = right - left + 1, H = bottom - top + 1;
        if (W <= 0 || H <= 0) continue;
        // Very long, narrow cells are skipped: 620 by 20 gives 31 and is left out, 600 by 20 gives
        // exactly 30 and is still traced.
        if (static_cast<double>(std::max(W, H)) / std::min(W, H) > 30.0) continue;
        const int T = std::min({25, W / 2, H / 2});
        int candidate = 0;
        if (left >= T && right >= T && top >= T && bottom >= T && W >= 30 && H >= 30) {
            const DiagBox b = MakeBox(left, right, top, bottom, T);
            if (TraceDiagonal(p, b, true)) candidate = 2;
            else if (TraceDiagonal(p, b, false)) candidate = 1;
        }
        int l = left, r = right;
        // With corner flags set, the ends are moved inwards and both directions traced again. A
        // find here replaces the earlier candidate, falling before rising; when neither is found
        // the earlier one stands. Thin then works with the moved l and r.
        if (cell.corners) {
            if (cell.corners & 0x10) l += moved;
            if (cell.corners & 0x40) r -= moved;
            const bool rising = TraceDiagonal(p, MakeBox(l, r, top, bottom, T), true);
            if (cell.corners & 0x80) l += moved;
            if (cell.corners & 0x20) r -= moved;
            const bool falling = TraceDiagonal(p, MakeBox(l, r, top, bottom, T), false);
            if (falling) candidate = 1;
            else if (rising) candidate = 2;
        }
        if (candidate == 1 && Thin(p, l, top, r, bottom, false)) cell.diagonal = 1;
        if (candidate == 2 && Thin(p, l, bottom, r, top, true)) cell.diagonal = 2;
        // The share is taken over the whole inner box, not the inset one: a 200 by 100 cell loses
        // its flag above 4000 black pixels.
        if (cell.diagonal && static_cast<double>(BlackIn(p, left, right, top, bottom)) / (static_cast<double>(W) * H) > 0.2)
            cell.diagonal = 0;
    }
}

void tbl_add_diagonal_lines(const CellWork* cells, int count, int* lineCount, YokoLine* lines) {
    for (int c = 0; c < count && *lineCount < kMaxTableLines; ++c) {
        const CellWork& cell = cells[c];
        if (!cell.diagonal) continue;
        // The corners lie midway between the cell's outer and inner edges, at labelling scale: x0
        // = 100 and innerLeft = 104 give 102.
        const int left = (cell.x0 + cell.innerLeft) / 2, top = (cell.y0 + cell.innerTop) / 2;
        const int right = (cell.x1 + cell.innerRight) / 2, bottom = (cell.y1 + cell.innerBottom) / 2;
        YokoLine& l = lines[*lineCount];
        l = YokoLine{};
        l.xs = l.leftReach = left;
        l.xe = l.rightReach = right;
        l.top = top;
        l.bottom = bottom;
        l.number = *lineCount;
        // top and bottom stay ordered whatever the direction; only yStart, the row at the left
        // end, and yEnd, the row at the right end, tell falling from rising.
        l.yStart = cell.diagonal == 1 ? top : bottom;
        l.yEnd = cell.diagonal == 1 ? bottom : top;
        l.thickness = 3.0f;
        l.usable = 1;
        l.kind = 3;
        ++*lineCount;
    }
}
