/*
 * Pairs horizontal lines into bands and cuts a band into cells at the vertical lines that cross
 * it. walk_frames selects a pair through find_band_pair and check_band_pair, which record in the
 * lines' state and role fields what has been used, so later calls go on from there.
 * build_band_cells takes two such lines with column limits, makes the cells, and recurses through
 * SplitBand where further horizontal lines lie inside. frame_corners_meet checks the outline of
 * finished cells. Lines are visited by rank, not by array index, and the tolerance comes from the
 * page settings.
 */
#include "ocr/tableocr/SrcCmn/FrameWalk.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/CharSize.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// Field uses in this file: a line's deletion mark is its walk state (-1
// dropped, 0 free, 1 paired or connecting, 2 divider or unusable), its usable
// word the frame role (0..4), its first merge word the work (band) mark and
// its state word the use flag.

namespace {

int Tol() { return g_tablePage.gapTol; }
int Length(const YokoLine& l) { return l.rightReach - l.leftReach; }
bool Dropped(const YokoLine& l) { return l.deleted == -1; }
bool Dropped(const TateLine& l) { return l.deleted == -1; }

int TateOfRank(const TateLine* tate, int count, int rank) {
    for (int i = 0; i < count; ++i)
        if (tate[i].number == rank) return i;
    return -1;
}

}  // namespace

int yoko_of_rank(const YokoLine* yoko, int yokoCount, int rank) {
    for (int i = 0; i < yokoCount; ++i)
        if (yoko[i].number == rank) return i;
    return -1;
}

int is_next_yoko_in_order(const YokoLine* yoko, int a, int b) { return yoko[b].number == yoko[a].number + 1 ? 2 : 0; }

// Steps *start past dropped lines, takes that line as top and looks for the nearest usable partner
// below. Equal *top and *bottom tell the caller that no partner was found.
void find_band_pair(int n, const YokoLine* yoko, int* start, int* top, int* bottom) {
    for (;;) {
        const int t = yoko_of_rank(yoko, n, *start);
        if (t < 0) {
            *top = *bottom = std::max(0, *top);
            return;
        }
        if (Dropped(yoko[t]) && *start + 1 < n) {
            ++*start;
            continue;
        }
        *top = *bottom = t;
        for (int r = *start + 1; r < n; ++r) {
            const int b = yoko_of_rank(yoko, n, r);
            if (b < 0 || Dropped(yoko[b])) continue;
            const int role = yoko[b].usable;
            // Roles as check_band_pair leaves them: 0 is used up, 2 is still open as a top, 3 as a
            // bottom, 4 as both; 1 is accepted as either. A line already in a pair can thus serve
            // as bottom again only with role 1, 3 or 4.
            if (yoko[b].deleted == 0 || role == 1 || role == 3 || role == 4) {
                *bottom = b;
                return;
            }
        }
        return;
    }
}

// Returns 0 and marks both lines when they form a band. 5 makes walk_frames start again at the
// bottom line; 1 and 4 make it try another bottom. With a nonzero code the lines are unchanged,
// but the limits may have been written and carry no meaning.
int check_band_pair(int tateCount, const TateLine* tate, YokoLine* yoko, int top, int bottom, int* rightLimit,
                    int* leftLimit, int mode) {
    YokoLine &A = yoko[top], &B = yoko[bottom];
    const int T = Tol();
    if (B.usable == 0 || B.top <= A.bottom || Dropped(B)) return 1;
    if (A.usable > 1 && B.usable > 1) return 5;
    // A bottom line clearly shorter than the top is considered further only if at least two
    // vertical lines link both; counting stops at two.
    if (Length(B) < Length(A) - T) {
        int joined = 0;
        for (int i = 0; i < tateCount && joined < 2; ++i) {
            const TateLine& v = tate[i];
            if (Dropped(v) || v.top - T > A.bottom || B.top > v.bottom + T) continue;
            if (v.left < A.rightReach + T && A.leftReach - T < v.right && v.left < B.rightReach + T &&
                B.leftReach - T < v.right)
                ++joined;
        }
        if (joined < 2) return 4;
    }
    enum Side { kAligned, kCase1, kCase2, kCase4 };
    Side right, left;
    // kCase1 means the top line ends inside the bottom one, kCase2 the reverse, kCase4 no common
    // columns. With T = 10, A 100..500 and B 100..800, the left side is aligned with limit 90 and
    // the right side is kCase1 with limit 510.
    if (std::abs(A.rightReach - B.rightReach) <= T) {
        right = kAligned, *rightLimit = A.rightReach + T;
    } else if (A.leftReach < B.rightReach - T) {
        if (A.rightReach < B.rightReach) right = kCase1, *rightLimit = A.rightReach + T;
        else right = kCase2, *rightLimit = B.rightReach + T;
    } else {
        right = kCase4, *rightLimit = B.rightReach + T;
    }
    if (std::abs(A.leftReach - B.leftReach) <= T) {
        left = kAligned, *leftLimit = A.leftReach - T;
    } else if (A.rightReach > B.leftReach + T) {
        if (A.leftReach > B.leftReach) left = kCase1, *leftLimit = A.leftReach - T;
        else left = kCase2, *leftLimit = B.leftReach - T;
    } else {
        left = kCase4, *leftLimit = B.leftReach - T;
    }
    if (right == kAligned && left == kAligned) {
        A.deleted = B.deleted = 1;
        if (A.usable != 3) A.usable = 0;
        if (B.usable != 2) B.usable = 0;
        return 0;
    }
    if (right == kCase4 || left == kCase4) return 4;
    if (mode == 1) {
        A.deleted = B.deleted = 1;
        // The longer line stays open for the part not covered: A 100..500 over B 100..800 leaves A
        // with role 0 and turns B's role 1 into 3, so B can close another band above it.
        if (Length(A) <= Length(B)) {
            A.usable = 0;
            B.usable = (B.usable == 2 || B.usable == 4) ? 4 : 3;
        } else {
            A.usable = (A.usable == 3 || A.usable == 4) ? 4 : 2;
            B.usable = 0;
        }
        return 0;
    }
    // Outside mode 1 a bottom that ends inside the top is refused, so an accepted pair has the
    // width of A, which the limits then state.
    if (right == kCase2 || left == kCase2) return 1;
    *rightLimit = A.rightReach + T;
    *leftLimit = A.leftReach - T;
    A.deleted = B.deleted = 1;
    A.usable = 0;
    B.usable = B.usable == 4 ? 4 : 3;
    return 0;
}

void choose_bottom_by_tate(const YokoLine* yoko, int n, const TateLine* tate, int tateCount, int top, int* bottom) {
    const int T = Tol();
    int minX1 = INT_MAX, maxX2 = INT_MIN;
    for (int i = 0; i < tateCount; ++i) {
        const TateLine& v = tate[i];
        if (Dropped(v) || v.top > yoko[top].bottom || v.bottom <= yoko[top].bottom + T) continue;
        minX1 = std::min(minX1, v.left);
        maxX2 = std::max(maxX2, v.right);
    }
    // Without a vertical line running down from the top line there is nothing to compare with, and
    // *bottom stays as it was.
    if (minX1 == INT_MAX) return;
    for (int r = yoko[*bottom].number; r < n; ++r) {
        const int b = yoko_of_rank(yoko, n, r);
        if (b < 0 || Dropped(yoko[b])) continue;
        if (std::abs(yoko[b].rightReach - maxX2) > T && std::abs(yoko[b].leftReach - minX1) > T) {
            *bottom = b;
            return;
        }
    }
}

// Role 3 is left out because such a line is open as a bottom only. The rank found is the lowest in
// the range, or -1.
void find_open_yoko(const YokoLine* yoko, int first, int last, int n, int* rank) {
    for (int r = first; r <= last; ++r) {
        const int i = yoko_of_rank(yoko, n, r);
        if (i < 0 || Dropped(yoko[i])) continue;
        const int role = yoko[i].usable;
        if (role == 1 || role == 2 || role == 4) {
            *rank = r;
            return;
        }
    }
    *rank = -1;
}

// Returns 0 with a pair and its limits, or 2 when none is found. *retry belongs to the caller and
// outlives the call, so the second search from rank 0 for a line without partner happens once
// until the caller resets it.
int walk_frames(YokoLine* yoko, TateLine* tate, int tateCount, int n, int* start, int* top, int* bottom,
                int* rightLimit, int* leftLimit, int mode, int* retry) {
    *top = *bottom = 0;
    for (int attempt = 0; attempt < n; ++attempt) {
        find_band_pair(n, yoko, start, top, bottom);
        if (*top == *bottom) {
            if (*retry == 1) return 2;
            *retry = 1;
            int r = -1;
            find_open_yoko(yoko, 0, yoko[*bottom].number, n, &r);
            if (r < 0) return 2;
            *start = r;
            continue;
        }
        bool restart = false;
        // A refusal moves the bottom down one rank. When the ranks run out, the search starts
        // again right below the top in mode 1, which accepts partly overlapping lines, and that
        // mode stays on for the rest of this call. Running out again gives up this top.
        for (;;) {
            if (mode == 1) choose_bottom_by_tate(yoko, n, tate, tateCount, *top, bottom);
            const int rc = check_band_pair(tateCount, tate, yoko, *top, *bottom, rightLimit, leftLimit, mode);
            if (rc == 0) return 0;
            if (rc == 5) {
                *start = yoko[*bottom].number;
                restart = true;
                break;
            }
            if (n == 2) return 2;
            const int next = yoko_of_rank(yoko, n, yoko[*bottom].number + 1);
            if (next >= 0) {
                *bottom = next;
                continue;
            }
            if (mode == 1) break;
            mode = 1;
            const int below = yoko_of_rank(yoko, n, yoko[*top].number + 1);
            if (below < 0) break;
            *bottom = below;
        }
        if (restart) continue;
        int r = -1;
        find_open_yoko(yoko, 0, yoko[*bottom].number, n, &r);
        // Finding the same top again would only repeat the failed search, so the walk ends.
        if (r < 0 || r == yoko[*top].number) return 2;
        *start = r;
    }
    return 2;
}

// cell.y0 and cell.y1 must be set first: only runs that meet those rows count, so a leaning line
// is measured beside the cell and not over its full length.
void fit_cell_columns(CellWork& cell, int runCount, const TateRun* runs, const TateLine* tate, int left, int right,
                      float slope) {
    const auto rounded = [](float v) { return static_cast<int>(v + 0.5f); };
    int x0 = INT_MAX, x1 = INT_MIN;
    for (int i = 0; i < runCount; ++i) {
        const TateRun& r = runs[i];
        if (r.bottom < cell.y0 || r.top > cell.y1) continue;
        if (r.line == left) x0 = std::min(x0, r.left);
        if (r.line == right) x1 = std::max(x1, r.right);
    }
    // Without a run the line's box is shifted by the slope, and only outward: slope -0.02, a left
    // of 50, a top of 300 and y0 = 200 give 50 - 2 = 48.
    if (x0 != INT_MAX) cell.x0 = x0;
    else if (slope <= 0 && left >= 0)
        cell.x0 = std::min(cell.x0, tate[left].left - rounded(slope * static_cast<float>(cell.y0 - tate[left].top)));
    if (x1 != INT_MIN) cell.x1 = x1;
    else if (slope > 0 && right >= 0)
        cell.x1 = std::max(cell.x1, tate[right].right + rounded(slope * static_cast<float>(cell.y0 - tate[right].top)));
}

namespace {

struct Band {
    int top, bottom;
    int x1, x2, y1, y2;
};

// Sets the vertical lines it visits to state 0, then to 1 those that reach from the highest to the
// lowest nearby run of a and b. Runs with middle rows 10 or less apart, such as 100 and 108, do
// not count as two lines.
void MarkBridgingTates(BandContext& c, int a, int b) {
    const int T = Tol();
    for (int i = 0; i < c.tateCount; ++i) {
        TateLine& v = c.tate[i];
        if (Dropped(v) || v.merge[0] == 1) continue;
        v.deleted = 0;
        int hi = -1, lo = -1, hiMid = 0, loMid = 0;
        for (int k = 0; k < c.yokoRunCount; ++k) {
            const YokoRun& r = c.yokoRuns[k];
            if (r.line != a && r.line != b) continue;
            if (!(r.xs - T <= v.right && v.left <= r.xe + T)) continue;
            const int mid = (r.top + r.bottom) / 2;
            if (hi < 0 || mid <= hiMid) hi = k, hiMid = mid;
            if (lo < 0 || mid >= loMid) lo = k, loMid = mid;
        }
        if (hi < 0 || hi == lo || loMid - hiMid <= 10) continue;
        if (c.yokoRuns[hi].bottom >= v.top && v.bottom >= c.yokoRuns[lo].top) v.deleted = 1;
    }
}

void ClearMarks(BandContext& c) {
    for (int i = 0; i < c.yokoCount; ++i)
        if (!Dropped(c.yoko[i])) c.yoko[i].merge[0] = 0;
    for (int i = 0; i < c.tateCount; ++i)
        if (!Dropped(c.tate[i])) c.tate[i].merge[0] = 0;
}

// The sub-bands of a band cut by the horizontal lines inside it; full: the
// lines that span the whole band, else those that reach from one side.
// Returns the number of cells made.
int SplitBand(BandContext& c, const Band& band, int depth, bool full) {
    const int T = Tol();
    const int before = *c.cellCount;
    const int rankTop = c.yoko[band.top].number, rankBottom = c.yoko[band.bottom].number;
    if (rankBottom - rankTop < 2) return 0;
    int current = band.top, value = 1;
    int lastX1 = band.x1, lastX2 = band.x2;
    // The bottom rank is included so that the strip below the last cutting line is made as well.
    for (int rank = rankTop + 1; rank <= rankBottom; ++rank) {
        const int y = yoko_of_rank(c.yoko, c.yokoCount, rank);
        if (y < 0) continue;
        YokoLine& Y = c.yoko[y];
        if (Dropped(Y) || Y.merge[0] != 0) continue;
        // Nothing was cut, so the only strip left would be the whole band again.
        if (current == band.top && y == band.bottom) break;
        int x1 = band.x1, x2 = band.x2;
        if (full) {
            if (!(Y.xs <= band.x1 + T && Y.xe >= band.x2 - T)) continue;
            int height = 0, width = 0;
            if (most_freq_area_forHYOU(c.labels, c.labelCount, band.x1, band.y1, band.x2, band.y2, &height, &width))
                break;
            if (band.x2 - band.x1 + 1 < 2 * height || band.y2 - band.y1 + 1 < 2 * height) break;
        } else if (y == band.bottom) {
            x1 = lastX1, x2 = lastX2;
        } else {
            if (Y.usable == 0) continue;
            const bool fromLeft = Y.xs < band.x1 + T && band.x1 + T < Y.xe;
            const bool toRight = Y.xs < band.x2 - T && band.x2 - T < Y.xe;
            if (fromLeft == toRight) continue;
            if (fromLeft) x2 = Y.xe;
            else x1 = Y.xs;
            if (x1 > x2) continue;
            lastX1 = x1, lastX2 = x2;
        }
        // State 2 marks a divider; role 0, set next, keeps an inner line from cutting again in the
        // partial pass or opening a band in walk_frames.
        Y.deleted = 2;
        if (y != band.bottom) Y.usable = 0;
        MarkBridgingTates(c, current, y);
        const int made = *c.cellCount;
        build_band_cells(c, current, y, x2, x1, depth, value);
        if (full || *c.cellCount == made) ++value;
        if (y != band.bottom) current = y;
    }
    ClearMarks(c);
    return *c.cellCount - before;
}

// The bottom (top, for `bottomEdge` false) row of horizontal line l at
// column x: its row there along its slope, half its thickness and a row
// beyond, within its box.
int EdgeAt(const YokoLine& l, int x, bool bottomEdge) {
    // A line of one column has no slope, and the division below would be by zero.
    if (l.xe <= l.xs) return bottomEdge ? l.bottom : l.top;
    const int at = std::clamp(x, l.xs, l.xe);
    const int row = l.yStart + (l.yEnd - l.yStart) * (at - l.xs) / (l.xe - l.xs);
    // A line from row 100 at column 0 to row 120 at column 1000 with thickness 4 gives, at column
    // 500, row 110 and edges 107 and 113, unless its box is tighter.
    const int half = l.meanThickness / 2 + 1;
    return bottomEdge ? std::min(l.bottom, row + half) : std::max(l.top, row - half);
}

}  // namespace

// An accepted vertical line closes the cell opened by the one before, so three lines give two
// cells before splitting. The right limit is passed before the left one. depth is the number of
// splitting levels left; SplitBand calls back with one less, which ends the recursion at 0.
void build_band_cells(BandContext& c, int top, int bottom, int rightLimit, int leftLimit, int depth, int value) {
    if (top == bottom) return;
    const int T = Tol();
    ClearMarks(c);
    YokoLine &A = c.yoko[top], &B = c.yoko[bottom];
    HyouFrame frame{};
    int left = -1, closed = 0, last = -1;
    for (int rank = 0; rank < c.tateCount && *c.cellCount < c.cellCapacity; ++rank) {
        const int v = TateOfRank(c.tate, c.tateCount, rank);
        if (v < 0) continue;
        TateLine& V = c.tate[v];
        if (V.merge[0] == 1 || V.deleted == 2 || V.deleted == -1) continue;
        // Added to the spanning test where the caller asks for it: a skewed
        // rule's box spans its rise across the table, so a vertical line
        // that stops short of the band's lines by more than the tolerance
        // still reached into both boxes. A sub-table's column line, inset in
        // its host cell, was taken to span the host's band and split the
        // host cell in two. The band's lines are read at the vertical line's
        // ends along their slope, as the line's own rows there.
        // Dotted lines keep the boxes: a dotted line's ends lie up to a dot's
        // gap short of the rule it meets, which the boxes' reach allows for.
        const bool alongSlope = c.rowsAlongSlope && (V.kind & 7) != 1 && (A.kind & 7) != 1 && (B.kind & 7) != 1;
        const int aBottom = alongSlope ? EdgeAt(A, V.xTop, true) : A.bottom;
        const int bTop = alongSlope ? EdgeAt(B, V.xBottom, false) : B.top;
        if (!(V.top - T <= aBottom && bTop <= V.bottom + T)) continue;
        if (!(V.right >= leftLimit && V.left <= rightLimit)) continue;
        if (left < 0) {
            left = v;
            if (depth == 5) frame = HyouFrame{top, bottom, v, -1, V.left, 0, A.top, B.bottom, 0, 0};
            continue;
        }
        const TateLine& L = c.tate[left];
        CellWork cell{};
        cell.x0 = L.left;
        cell.x1 = V.right;
        // The rows of the cell from the runs of its top and bottom lines at its sides.
        int y0 = INT_MAX, y1 = INT_MIN;
        for (int k = 0; k < c.yokoRunCount; ++k) {
            const YokoRun& r = c.yokoRuns[k];
            if (r.line != top && r.line != bottom) continue;
            for (const TateLine* side : {static_cast<const TateLine*>(&L), static_cast<const TateLine*>(&V)}) {
                // A side of kind 1 may stop short of the run by the tolerance; other sides have to
                // reach it.
                const int tk = side->kind == 1 ? T : 0;
                if (!(r.xs <= side->right && side->left <= r.xe)) continue;
                if (r.line == top && side->top <= r.bottom + tk) y0 = std::min(y0, r.top);
                if (r.line == bottom && r.top - tk <= side->bottom) y1 = std::max(y1, r.bottom);
            }
        }
        cell.y0 = y0 == INT_MAX ? A.top : y0;
        cell.y1 = y1 == INT_MIN ? B.bottom : y1;
        cell.work[1] = value;
        cell.table = c.tableNumber;
        fit_cell_columns(cell, c.tateRunCount, c.tateRuns, c.tate, left, v, c.slope);
        cell.x1 = std::min(cell.x1, g_tablePage.labelWidth);
        cell.y1 = std::min(cell.y1, g_tablePage.labelHeight);
        cell.x0 = std::max(cell.x0, 0);
        cell.y0 = std::max(cell.y0, 0);
        A.state = B.state = c.tate[left].state = V.state = 1;
        ++c.cellCounter;
        cell.topLine = top;
        cell.bottomLine = bottom;
        cell.rightLine = v;
        cell.leftLine = left;
        const auto store = [&] {
            if (*c.cellCount >= c.cellCapacity) return -1;
            c.cells[*c.cellCount] = cell;
            return (*c.cellCount)++;
        };
        if (depth == 0 || B.number < A.number + 2) {
            store();
        } else {
            const Band band{top, bottom, cell.x0, cell.x1, cell.y0, cell.y1};
            // Lines across the full width come first, and their strips replace the cell, which is
            // then not stored. If there are none, the cell is stored before its partial strips are
            // made, so its k sub-cells sit right behind it.
            if (SplitBand(c, band, depth - 1, true) == 0) {
                const int at = store();
                const int k = at >= 0 ? SplitBand(c, band, depth - 1, false) : 0;
                if (k > 0) {
                    c.cells[at].subCells = k;
                    for (int q = at + 1; q <= at + k; ++q) c.cells[q].subCellFlag = 1;
                }
            }
            ClearMarks(c);
        }
        last = v;
        ++closed;
        left = v;
    }
    // Calls that SplitBand makes below a depth of 5 come in lower, so inner strips add no frames;
    // a band without a closed cell adds none either.
    if (depth != 5 || closed == 0 || !c.cmn || !c.cmn->frames || c.cmn->frameCount >= kCmnListCapacity) return;
    frame.right = last;
    frame.x1 = c.tate[last].right;
    CmnWork& cmn = *c.cmn;
    if (cmn.frameCount > 0) {
        // A band directly below the last frame with the same outer lines extends it: bands 0-1 and
        // 1-2 become one frame 0-2.
        HyouFrame& prev = cmn.frames[cmn.frameCount - 1];
        if (prev.left == frame.left && prev.right == frame.right && prev.bottom == frame.top) {
            prev.bottom = bottom;
            prev.y1 = B.bottom;
            return;
        }
    }
    cmn.frames[cmn.frameCount++] = frame;
}

// Depends on the order of the cells: cell 0 must be the top-left one and have its lines set, and a
// later cell that starts before it ends the test with 0.
int frame_corners_meet(const CmnWork*, int cellCount, int* left, int* right, int* top, int* bottom,
                       const TateLine* tate, const YokoLine* yoko, const CellWork* cells) {
    if (cellCount <= 0) return 0;
    *left = cells[0].leftLine, *right = cells[0].rightLine, *top = cells[0].topLine, *bottom = cells[0].bottomLine;
    const int T = Tol();
    for (int i = 1; i < cellCount; ++i) {
        const CellWork& c = cells[i];
        if (c.leftLine < 0 || c.topLine < 0) continue;
        if (tate[c.leftLine].number < tate[*left].number || yoko[c.topLine].number < yoko[*top].number) return 0;
        if (c.leftLine == *right) *right = c.rightLine;
        if (c.leftLine == *left) *bottom = c.bottomLine;
    }
    const TateLine &L = tate[*left], &R = tate[*right];
    const YokoLine &Tp = yoko[*top], &Bt = yoko[*bottom];
    // Within the tolerance, the left line must not lie before the start of either horizontal line,
    // and both vertical lines must start no lower than the top line.
    return L.right + T >= Tp.xs && L.right + T >= Bt.xs && Tp.bottom + T >= L.top && Tp.bottom + T >= R.top;
}
