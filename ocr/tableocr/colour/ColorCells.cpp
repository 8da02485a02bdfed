/*
 * Turns the ruled lines of each colour table into cells and writes cells, lines and line pieces to
 * a growing array of HyouWork records. For each table walk_bands chooses two horizontal lines as a
 * band, build_band_cells makes a cell between each pair of neighbouring vertical lines in it, and
 * the two split functions call it again for horizontal lines that divide a cell. These steps
 * communicate through the state, kind and used fields of the lines, so their order matters. Once
 * no band is left, close_cell_corners adjusts the line ends, and only then are the results copied
 * out.
 */
#include "ocr/tableocr/colour/ColorCells.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Size of the work buffer that all tables of a set use in turn. Cells beyond this number are
// dropped without an error.
constexpr int kColorCellCapacity = 6000;

// One table's walk: its lines, its cells and the page size.
struct Walk {
    ColorTableLines& t;
    CellWork* cells;
    int cellCount = 0;
    int W, H;
    // The walk state of the driver's band loop.
    int rank = 0;
    // 1 while the search has already started over from the first open line. The driver sets it to
    // 0 after each band, so a pass that yields no band ends the walk instead of repeating.
    int restart = 1;

    ColorYokoLine& Y(int i) { return t.hLines[i]; }
    ColorTateLine& V(int i) { return t.vLines[i]; }
    // Ranks are the lines' order values, not array indices. The result is -1 when no line has the
    // rank, and callers must test for that before indexing.
    int YokoOfRank(int r) const {
        for (int i = 0; i < t.hCount; ++i)
            if (t.hLines[i].order == r) return i;
        return -1;
    }
    int TateOfRank(int r) const {
        for (int i = 0; i < t.vCount; ++i)
            if (t.vLines[i].order == r) return i;
        return -1;
    }
    void ClearVisited() {
        for (int i = 0; i < t.hCount; ++i)
            if (t.hLines[i].state != -1) t.hLines[i].visited = 0;
        for (int i = 0; i < t.vCount; ++i)
            if (t.vLines[i].state != -1) t.vLines[i].visited = 0;
    }
};

int Length(const ColorYokoLine& l) { return l.endRight - l.endLeft; }

// The band from the current rank: its top and the bottom that can close it.
void next_band_lines(Walk& w, int* top, int* bottom) {
    int t = w.YokoOfRank(w.rank);
    while (t >= 0 && w.Y(t).state == -1) t = w.YokoOfRank(++w.rank);
    *top = *bottom = t;
    // With no line left both results are -1; with no closing line below, bottom stays equal to
    // top. The caller treats either case as no band.
    if (t < 0) return;
    for (int r = w.Y(t).order + 1; r < w.t.hCount; ++r) {
        const int b = w.YokoOfRank(r);
        if (b < 0 || w.Y(b).state == -1) continue;
        const int k = w.Y(b).kind;
        // Kinds 1, 3 and 4 mark a line that can still close a band from below, and first_open_rank
        // accepts 1, 2 and 4 as a top. Kind 0 is used up on both sides, though a line with state 0
        // is still offered here.
        if (w.Y(b).state == 0 || k == 1 || k == 3 || k == 4) {
            *bottom = b;
            return;
        }
    }
}

int first_open_rank(Walk& w, int from, int to) {
    for (int r = from; r <= to; ++r) {
        const int i = w.YokoOfRank(r);
        if (i < 0 || w.Y(i).state == -1) continue;
        const int k = w.Y(i).kind;
        if (k == 1 || k == 2 || k == 4) return r;
    }
    return -1;
}

// Measures how far the vertical lines that descend from the top line reach to the left and right,
// then moves bottom down to the first line whose two ends both miss that extent by more than 5
// pixels. If there are no such verticals or no such line, bottom is unchanged. Retired lines are
// not filtered here; pair_band refuses them.
void pick_inner_bottom(Walk& w, int top, int* bottom) {
    const ColorYokoLine& T = w.Y(top);
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < w.t.vCount; ++i) {
        const ColorTateLine& v = w.V(i);
        if (v.state == -1 || v.endTop > T.y1 || v.endBottom <= T.y1 + 5) continue;
        left = std::min(left, v.x0), right = std::max(right, v.x1);
    }
    if (left == INT_MAX) return;
    for (int r = w.Y(*bottom).order; r < w.t.hCount; ++r) {
        const int b = w.YokoOfRank(r);
        if (b < 0) continue;
        if (std::abs(w.Y(b).endRight - right) > 5 && std::abs(w.Y(b).endLeft - left) > 5) {
            *bottom = b;
            return;
        }
    }
}

// 0 a band, 1 not a pair, 4 no usable overlap, 5 both already partly used.
int pair_band(Walk& w, int top, int bottom, int mode, int* rightLimit, int* leftLimit) {
    ColorYokoLine &T = w.Y(top), &B = w.Y(bottom);
    if (B.kind == 0 || T.y1 >= B.y0 || B.state == -1) return 1;
    if (T.kind > 1 && B.kind > 1) return 5;
    // A bottom shorter than the top is accepted only if at least two vertical lines connect both
    // and lie within both, with 5 pixels of tolerance; fewer could not enclose a cell.
    const bool shorter = Length(B) < Length(T);
    if (shorter) {
        int joined = 0;
        for (int i = 0; i < w.t.vCount; ++i) {
            const ColorTateLine& v = w.V(i);
            if (v.state == -1) continue;
            if (v.endTop <= T.y1 + 5 && v.endBottom + 5 >= B.y0 && v.x1 < T.endRight + 5 && v.x1 < B.endRight + 5 &&
                v.x0 > T.endLeft - 5 && v.x0 > B.endLeft - 5)
                ++joined;
        }
        if (joined < 2) return 4;
    }
    int rightStatus, leftStatus;
    const bool rightAligned = std::abs(T.endRight - B.endRight) <= 5, leftAligned = std::abs(T.endLeft - B.endLeft) <= 5;
    // Status 1 means the bottom reaches the top's end or beyond, 2 that it stops short of it, 4
    // that the two do not overlap. Example: top 100..500 and bottom 100..300 give a right limit of
    // 305 with status 2 and a left limit of 95 with status 1.
    if (rightAligned) {
        *rightLimit = T.endRight + 5, rightStatus = 1;
    } else if (T.endLeft < B.endRight - 5) {
        if (T.endRight > B.endRight) *rightLimit = B.endRight + 5, rightStatus = 2;
        else *rightLimit = T.endRight + 5, rightStatus = 1;
    } else {
        *rightLimit = B.endRight + 5, rightStatus = 4;
    }
    if (leftAligned) {
        *leftLimit = T.endLeft - 5, leftStatus = 1;
    } else if (T.endRight > B.endLeft + 5) {
        if (T.endLeft < B.endLeft) *leftLimit = B.endLeft - 5, leftStatus = 2;
        else *leftLimit = T.endLeft - 5, leftStatus = 1;
    } else {
        *leftLimit = B.endLeft - 5, leftStatus = 4;
    }
    if (rightAligned && leftAligned) {
        T.state = B.state = 1;
        if (T.kind != 3) T.kind = 0;
        if (B.kind != 2) B.kind = 0;
        return 0;
    }
    if (rightStatus == 4 || leftStatus == 4) return 4;
    // In mode 1 a partial overlap is enough. The longer line stays open for its uncovered part: a
    // longer top gets kind 2 or 4 and can be a top again, otherwise the bottom gets kind 3 or 4
    // and can close another band.
    if (mode == 1) {
        T.state = B.state = 1;
        if (shorter) {
            T.kind = T.kind == 3 || T.kind == 4 ? 4 : 2;
            B.kind = 0;
        } else {
            T.kind = 0;
            B.kind = B.kind == 2 || B.kind == 4 ? 4 : 3;
        }
        return 0;
    }
    // Mode 2 demands that the bottom covers the whole top, so a bottom that stops short on either
    // side is refused here and may be accepted later in mode 1.
    if (rightStatus == 2 || leftStatus == 2) return 1;
    *rightLimit = T.endRight + 5;
    *leftLimit = T.endLeft - 5;
    T.state = B.state = 1;
    T.kind = 0;
    B.kind = B.kind == 4 ? 4 : 3;
    return 0;
}

// 0 with a band; 2 when there is none.
int walk_bands(Walk& w, int* top, int* bottom, int* rightLimit, int* leftLimit) {
    // Starts with the strict mode 2 and tries each lower line as bottom. When they run out it goes
    // back to the line below the top in mode 1, and mode 1 then stays in force for the rest of
    // this call.
    int mode = 2;
    for (int attempt = 0; attempt < w.t.hCount; ++attempt) {
        next_band_lines(w, top, bottom);
        if (*top < 0 || *top == *bottom) {
            if (w.restart) return 2;
            w.restart = 1;
            w.rank = first_open_rank(w, 0, *top >= 0 ? w.Y(*top).order : w.t.hCount - 1);
            if (w.rank < 0) return 2;
            continue;
        }
        bool nextAttempt = false;
        while (!nextAttempt) {
            if (mode == 1) pick_inner_bottom(w, *top, bottom);
            const int rc = pair_band(w, *top, *bottom, mode, rightLimit, leftLimit);
            if (rc == 0) return 0;
            // Both lines have already been used in part and cannot pair with each other, so the
            // search moves on with the bottom as the new top.
            if (rc == 5) {
                w.rank = w.Y(*bottom).order;
                nextAttempt = true;
                continue;
            }
            if (w.t.hCount == 2) return 2;
            const int below = w.YokoOfRank(w.Y(*bottom).order + 1);
            if (below >= 0) {
                *bottom = below;
                continue;
            }
            // Mode 1 has run out of bottoms too. Another open line becomes the top; if the only
            // one found is the current top, trying it again would change nothing and the walk
            // ends.
            if (mode == 1) {
                const int r = first_open_rank(w, 0, w.Y(*bottom).order);
                if (r < 0 || r == w.Y(*top).order) return 2;
                w.rank = r;
                nextAttempt = true;
                continue;
            }
            const int next = w.YokoOfRank(w.Y(*top).order + 1);
            if (next < 0) return 2;
            *bottom = next;
            mode = 1;
        }
    }
    return 2;
}

// Takes the outer left and right edges from the line pieces beside this cell instead of from the
// whole line. On a skewed line running from x = 100 at the top to 110 at the bottom, a low cell
// can thus get 108 as its left edge. Without a matching piece the left falls back to the line's x0
// and the right keeps its value.
void cell_side_extents(Walk& w, CellWork& c, int n, int v) {
    int left = INT_MAX, right = INT_MIN;
    for (int k = 0; k < w.t.vPieceCount; ++k) {
        const TateRun& r = w.t.vPieces[k];
        if (r.bottom < c.y0 || r.top > c.y1) continue;
        if (r.line == n) left = std::min(left, r.left);
        if (r.line == v) right = std::max(right, r.right);
    }
    c.x0 = left != INT_MAX ? left : std::min(c.x0, w.V(n).x0);
    if (right != INT_MIN) c.x1 = right;
}

// Recomputes the state of the vertical lines for a new strip, replacing whatever earlier strips
// left there; retired lines keep -1.
void refresh_tate_states(Walk& w, int top, int bottom) {
    for (int i = 0; i < w.t.vCount; ++i) {
        ColorTateLine& v = w.V(i);
        if (v.state == -1 || v.visited) continue;
        int hi = -1, lo = -1, hiMid = 0, loMid = 0;
        for (int k = 0; k < w.t.hPieceCount; ++k) {
            const YokoRun& r = w.t.hPieces[k];
            if ((r.line != top && r.line != bottom) || !(r.xs - 5 <= v.x1 && v.x0 <= r.xe + 5)) continue;
            const int mid = (r.top + r.bottom) / 2;
            if (hi < 0 || mid < hiMid) hi = k, hiMid = mid;
            if (lo < 0 || mid > loMid) lo = k, loMid = mid;
        }
        // The highest and the lowest nearby piece must lie more than 10 pixels apart, so a single
        // piece cannot pass for both lines. With centres at 100 and 180 the distance is 80, and
        // the vertical must then reach from the upper piece to the lower one.
        const bool joins = hi >= 0 && loMid - hiMid > 10 && v.y0 <= w.t.hPieces[hi].bottom && v.y1 >= w.t.hPieces[lo].top;
        v.state = joins ? 1 : 0;
    }
}

// Declared ahead because it and the split functions call each other; the falling depth ends the
// recursion.
void build_band_cells(Walk& w, int top, int bottom, int rightLimit, int leftLimit, int depth);

// The cell's band cut at the lines that span it. Returns the cells made.
int split_band_rows(Walk& w, int top, int bottom, const CellWork& cell, int depth) {
    const int before = w.cellCount;
    int previous = top;
    bool divided = false;
    for (int r = w.Y(top).order + 1; r <= w.Y(bottom).order; ++r) {
        const int y = w.YokoOfRank(r);
        if (y < 0 || w.Y(y).state == -1 || w.Y(y).visited) continue;
        // Reaching the bottom before any dividing line means the cell is undivided. Nothing is
        // built, and the returned 0 tells the caller to store the cell whole.
        if (!divided && y == bottom) break;
        ColorYokoLine& Y = w.Y(y);
        if (!(Y.x0 <= cell.x0 + 5 && Y.x1 >= cell.x1 - 5)) continue;
        divided = true;
        // State 2 protects the line from being retired by the driver, and kind 0 stops it from
        // closing a later band. The bottom keeps its kind because it may still be open beyond this
        // cell.
        Y.state = 2;
        if (y != bottom) Y.kind = 0;
        refresh_tate_states(w, previous, y);
        build_band_cells(w, previous, y, cell.x1, cell.x0, depth);
        previous = y;
    }
    w.ClearVisited();
    return w.cellCount - before;
}

// Handles lines that enter the cell from one side and end inside it. The cells made here come in
// addition to the whole cell, which the caller has already stored.
void split_cell_partial(Walk& w, int top, int bottom, const CellWork& cell, int depth) {
    int previous = top, x0 = cell.x0, x1 = cell.x1;
    bool made = false;
    for (int r = w.Y(top).order + 1; r <= w.Y(bottom).order; ++r) {
        const int y = w.YokoOfRank(r);
        if (y < 0 || w.Y(y).state == -1 || w.Y(y).visited || (w.Y(y).kind == 0 && y != bottom)) continue;
        if (!made && y == bottom) break;
        ColorYokoLine& Y = w.Y(y);
        if (y != bottom) {
            const bool left = Y.x0 < cell.x0 + 5 && Y.x1 > cell.x0 + 5;
            const bool right = Y.x0 < cell.x1 - 5 && Y.x1 > cell.x1 - 5;
            if (left == right) continue;
            const int a = left ? cell.x0 : Y.x0, b = left ? Y.x1 : cell.x1;
            if (a > b) continue;
            x0 = a, x1 = b;
            Y.kind = 0;
        }
        made = true;
        Y.state = 2;
        refresh_tate_states(w, previous, y);
        build_band_cells(w, previous, y, x1, x0, depth - 1);
        previous = y;
    }
    w.ClearVisited();
}

void build_band_cells(Walk& w, int top, int bottom, int rightLimit, int leftLimit, int depth) {
    if (top == bottom || top < 0 || bottom < 0) return;
    w.ClearVisited();
    ColorYokoLine &T = w.Y(top), &B = w.Y(bottom);
    int previous = -1;
    for (int rank = 0; rank < w.t.vCount && w.cellCount < kColorCellCapacity; ++rank) {
        const int v = w.TateOfRank(rank);
        if (v < 0) continue;
        ColorTateLine& V = w.V(v);
        // A vertical line counts if it comes within 5 pixels of both horizontal lines. Each
        // accepted line closes a cell with the one before it and then becomes the left side of the
        // next.
        if (V.visited || V.y0 - 5 > T.y1 || V.y1 + 5 < B.y0) continue;
        if (V.x1 < leftLimit || V.x0 > rightLimit || V.state == 2 || V.state == -1) continue;
        if (previous < 0) {
            previous = v;
            continue;
        }
        ColorTateLine& N = w.V(previous);
        CellWork c{};
        // Looks for the outer edges in the pieces that meet one of the two side lines, so a skewed
        // rule gives each cell its local height. A dotted side may miss the rule by up to 5
        // pixels. If no piece moves the edge, the whole line's edge is used.
        int outerTop = T.y1, outerBottom = B.y0;
        bool topMoved = false, bottomMoved = false;
        for (int k = 0; k < w.t.hPieceCount; ++k) {
            const YokoRun& r = w.t.hPieces[k];
            for (const ColorTateLine* side : {static_cast<const ColorTateLine*>(&N), static_cast<const ColorTateLine*>(&V)}) {
                const int S = side->dotted ? 5 : 0;
                if (!(r.xs <= side->x1 && side->x0 <= r.xe)) continue;
                if (r.line == top && r.bottom + S >= side->y0 && r.top < outerTop) outerTop = r.top, topMoved = true;
                if (r.line == bottom && r.top <= side->y1 + S && r.bottom > outerBottom)
                    outerBottom = r.bottom, bottomMoved = true;
            }
        }
        c.y0 = topMoved ? outerTop : T.y0;
        c.y1 = bottomMoved ? outerBottom : B.y1;
        c.x0 = N.x0;
        c.x1 = V.x1;
        cell_side_extents(w, c, previous, v);
        c.x0 = std::clamp(c.x0, 0, w.W), c.x1 = std::clamp(c.x1, 0, w.W);
        c.y0 = std::clamp(c.y0, 0, w.H), c.y1 = std::clamp(c.y1, 0, w.H);
        c.topLine = top, c.bottomLine = bottom, c.leftLine = previous, c.rightLine = v;
        // The inner box lies between the rules. On skewed or touching lines it can be empty, for
        // example with inner left 120 and inner right 118; borderless records that.
        c.innerTop = T.y1, c.innerBottom = B.y0, c.innerLeft = N.x1, c.innerRight = V.x0;
        c.borderless = c.innerTop >= c.innerBottom || c.innerLeft >= c.innerRight ? 1 : 0;
        T.used = B.used = N.used = V.used = 1;
        previous = v;
        // Splitting is tried only if other ranks lie between top and bottom. Full divisions come
        // first: if they produce cells, the undivided cell is not stored, otherwise it is stored
        // and then searched for partial lines.
        if (depth > 0 && B.order - T.order > 1) {
            if (split_band_rows(w, top, bottom, c, depth - 1) > 0) continue;
            if (w.cellCount >= kColorCellCapacity) break;
            w.cells[w.cellCount++] = c;
            split_cell_partial(w, top, bottom, c, depth - 1);
            continue;
        }
        w.cells[w.cellCount++] = c;
    }
}

// Works on the lines, not the cells, and each cell sees the ends as earlier cells left them. Every
// change sets the coordinate and its matching end field together, since both are read later.
void close_cell_corners(Walk& w) {
    for (int i = 0; i < w.cellCount; ++i) {
        const CellWork& c = w.cells[i];
        ColorYokoLine &T = w.Y(c.topLine), &B = w.Y(c.bottomLine);
        ColorTateLine &N = w.V(c.leftLine), &V = w.V(c.rightLine);
        for (int k = 0; k < w.t.vCount; ++k) {
            ColorTateLine& l = w.V(k);
            if (!(l.order > N.order && l.order < V.order)) continue;
            // A vertical line between the cell's sides must not run through the cell. With a top
            // line at y 100..103, one from 50 to 150 is cut to end at 103; one crossing the bottom
            // line is made to start there.
            if (l.y0 < T.y0 && l.y1 > T.y1) l.y1 = l.endBottom = T.y1;
            if (l.y0 < B.y0 && l.y1 > B.y1) l.y0 = l.endTop = B.y0;
        }
        for (int k = 0; k < w.t.hCount; ++k) {
            ColorYokoLine& l = w.Y(k);
            if (!(l.order > T.order && l.order < B.order)) continue;
            if (l.x0 < N.x0 && l.x1 > N.x1) l.x1 = l.endRight = N.x1;
            if (l.x0 < V.x0 && l.x1 > V.x1) l.x0 = l.endLeft = V.x0;
        }
        for (ColorTateLine* s : {&N, &V}) {
            // A side that stops short of the top or bottom line is lengthened to the cell's outer
            // box, closing the corner.
            if (s->y0 > T.y1) s->y0 = s->endTop = c.y0;
            if (s->y1 < B.y0) s->y1 = s->endBottom = c.y1;
        }
        for (ColorYokoLine* s : {&T, &B}) {
            if (s->x1 < V.x0) s->x1 = s->endRight = c.x1;
            if (s->x0 > N.x1) s->x0 = s->endLeft = c.x0;
        }
    }
}

// The ruled lines of a table with their pieces; 0, or 10 without memory.
int SetColorRuledLines(ColorTableLines& t, HyouWork& out) {
    int hn = 0, vn = 0;
    // Must use the same condition as the filling loops below, because the arrays are allocated to
    // exactly these counts.
    for (int i = 0; i < t.hCount; ++i) hn += t.hLines[i].used == 1 && t.hLines[i].state != -1;
    for (int i = 0; i < t.vCount; ++i) vn += t.vLines[i].used == 1 && t.vLines[i].state != -1;
    if (hn) out.hSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(hn), sizeof(SegmtInf)));
    if (vn) out.vSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(vn), sizeof(SegmtInf)));
    if ((hn && !out.hSegs) || (vn && !out.vSegs)) return 10;
    const auto pieces = [](SegmtInf& s, int n, auto fill) {
        // Room for at least one piece, since a line without pieces gets its own outline as a
        // single piece.
        s.pieces = static_cast<SegmtPiece*>(OCR_CALLOC(static_cast<size_t>(std::max(n, 1)), sizeof(SegmtPiece)));
        if (!s.pieces) return false;
        s.pieceCount = fill(s.pieces);
        return true;
    };
    for (int i = 0; i < t.hCount; ++i) {
        const ColorYokoLine& l = t.hLines[i];
        if (l.used != 1 || l.state == -1) continue;
        SegmtInf& s = out.hSegs[out.hSegCount++];
        s.xs = l.x0, s.ys = l.y0, s.xe = l.x1, s.ye = l.y1, s.kind = l.dotted, s.valid = 1, s.index = i;
        int n = 0;
        for (int k = 0; k < t.hPieceCount; ++k) n += t.hPieces[k].line == i;
        if (!pieces(s, n, [&](SegmtPiece* p) {
                int m = 0;
                for (int k = 0; k < t.hPieceCount; ++k)
                    if (t.hPieces[k].line == i)
                        p[m++] = SegmtPiece{t.hPieces[k].xs, t.hPieces[k].top, t.hPieces[k].xe, t.hPieces[k].bottom, 0};
                if (!m) p[m++] = SegmtPiece{l.endLeft, l.y0, l.endRight, l.y1, 0};
                return m;
            }))
            return 10;
    }
    for (int i = 0; i < t.vCount; ++i) {
        const ColorTateLine& l = t.vLines[i];
        if (l.used != 1 || l.state == -1) continue;
        SegmtInf& s = out.vSegs[out.vSegCount++];
        s.xs = l.xTop, s.ys = l.y0, s.xe = l.xBottom, s.ye = l.y1, s.kind = l.dotted, s.valid = 1, s.index = i;
        int n = 0;
        for (int k = 0; k < t.vPieceCount; ++k) n += t.vPieces[k].line == i;
        if (!pieces(s, n, [&](SegmtPiece* p) {
                int m = 0;
                for (int k = 0; k < t.vPieceCount; ++k)
                    if (t.vPieces[k].line == i)
                        p[m++] = SegmtPiece{t.vPieces[k].left, t.vPieces[k].top, t.vPieces[k].right, t.vPieces[k].bottom, 0};
                if (!m) p[m++] = SegmtPiece{l.x0, l.endTop, l.x1, l.endBottom, 0};
                return m;
            }))
            return 10;
    }
    return 0;
}

bool AppendColorTable(HyouWork** tables, int* count) {
    // Copies the records into a zeroed array one longer and frees only the old array, so what the
    // records point to passes to the copies. On failure the old array and count are untouched. A
    // reference into the array is invalid after the next append.
    auto* grown = static_cast<HyouWork*>(OCR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(HyouWork)));
    if (!grown) return false;
    if (*tables) std::memcpy(grown, *tables, sizeof(HyouWork) * static_cast<size_t>(*count));
    OCR_FREE(*tables);
    *tables = grown;
    ++*count;
    return true;
}

}  // namespace

// Returns 0, or 10 when memory or the preparation of a table fails; a failure releases all tables
// made so far and clears both outputs. On success the caller owns the array, which is null if no
// table had cells.
int SEL_ColorHyouGetCell(ColorTableSet* set, const ColorTateLine* vDotted, const ColorYokoLine* hDotted,
                         int vDottedCount, int hDottedCount, int W, int H, HyouWork** tables, int* tableCount) {
    *tables = nullptr;
    *tableCount = 0;
    if (!set || !set->tables || set->count <= 0) return 0;
    auto* cells = static_cast<CellWork*>(OCR_CALLOC(kColorCellCapacity, sizeof(CellWork)));
    const auto fail = [&](int rc) {
        OCR_FREE(cells);
        S_FreeHYOU(*tables, *tableCount);
        *tables = nullptr;
        *tableCount = 0;
        return rc;
    };
    if (!cells) return fail(10);
    ColorTableBox box;
    for (int ti = 0; ti < set->count; ++ti) {
        ColorTableLines& t = set->tables[ti];
        if (prepare_color_table(t, vDotted, vDottedCount, hDotted, hDottedCount, &box)) return fail(10);
        Walk w{t, cells, 0, W, H};
        if (t.hCount > 1 && t.vCount > 1) {
            // Upper limit on the rounds, in case lines keep reopening: 10 horizontal lines allow
            // 45.
            for (int guard = 0; guard <= t.hCount * 4 + 4; ++guard) {
                int top = 0, bottom = 0, right = 0, left = 0;
                if (walk_bands(w, &top, &bottom, &right, &left) == 2) break;
                w.restart = 0;
                // The limits already include 5 pixels from pair_band, so vertical lines are
                // accepted up to 10 pixels beyond the band's ends.
                build_band_cells(w, top, bottom, right + 5, left - 5, 2);
                const ColorYokoLine &T = w.Y(top), &B = w.Y(bottom);
                // Lines inside the finished band that overlap both its top and bottom but divided
                // no cell are retired, so no later band starts or ends on them.
                for (int i = 0; i < t.hCount; ++i) {
                    ColorYokoLine& l = w.Y(i);
                    if (l.order <= T.order || l.order >= B.order || l.state != 0) continue;
                    if (l.endRight > T.endLeft + 5 && l.endRight > B.endLeft + 5 && l.endLeft < T.endRight - 5 &&
                        l.endLeft < B.endRight - 5)
                        l.state = -1;
                }
                // The bottom becomes the next top while a line lies below it; otherwise the walk
                // goes back to the first line still open as a top.
                if (w.YokoOfRank(B.order + 1) >= 0) {
                    w.rank = B.order;
                } else {
                    w.restart = 1;
                    w.rank = first_open_rank(w, 0, B.order);
                    if (w.rank < 0) break;
                }
            }
        }
        close_cell_corners(w);
        // A table without cells produces no output record, so output positions can differ from
        // positions in the set. Its lines are retired as well.
        if (w.cellCount == 0) {
            for (int i = 0; i < t.hCount; ++i) t.hLines[i].state = -1;
            for (int i = 0; i < t.vCount; ++i) t.vLines[i].state = -1;
            continue;
        }
        if (!AppendColorTable(tables, tableCount)) return fail(10);
        HyouWork& out = (*tables)[*tableCount - 1];
        // Two 16-bit coordinates per word, the horizontal one in the low half: left = 120 and top
        // = 300 give 300 * 65536 + 120 = 19660920. Higher bits are cut off.
        out.box0 = static_cast<uint32_t>(box.left & 0xFFFF) | static_cast<uint32_t>(box.top & 0xFFFF) << 16;
        out.box1 = static_cast<uint32_t>(box.right & 0xFFFF) | static_cast<uint32_t>(box.bottom & 0xFFFF) << 16;
        out.cells = static_cast<CellInf*>(OCR_CALLOC(static_cast<size_t>(w.cellCount), sizeof(CellInf)));
        if (!out.cells) return fail(10);
        for (int i = 0; i < w.cellCount; ++i) {
            const CellWork& c = cells[i];
            CellInf& o = out.cells[i];
            // If the inner box is empty the outer box takes its place and the cell gets kind 8, so
            // consumers can tell it from a normal cell of kind 0.
            const bool degenerate = c.borderless != 0;
            o.left = degenerate ? c.x0 : c.innerLeft;
            o.top = degenerate ? c.y0 : c.innerTop;
            o.right = degenerate ? c.x1 : c.innerRight;
            o.bottom = degenerate ? c.y1 : c.innerBottom;
            o.leftLine = c.leftLine, o.topLine = c.topLine, o.rightLine = c.rightLine, o.bottomLine = c.bottomLine;
            o.kind = degenerate ? 8 : 0;
            o.x0 = c.x0, o.x1 = c.x1, o.y0 = c.y0, o.y1 = c.y1;
        }
        out.cellCount = w.cellCount;
        if (int rc = SetColorRuledLines(t, out)) return fail(rc);
    }
    OCR_FREE(cells);
    return 0;
}
