/*
 * Turns the raw lines of one table into the ranked, joined lines that the cell step pairs up. All
 * work is done in place on the table's arrays: dotted and frame lines are appended, and a line
 * absorbed by another stays in its slot with state -1 while its pieces are relinked to the
 * survivor. Ranks live in the order field and count absorbed lines too, so a walk by rank has to
 * test the state. prepare_color_table fixes the sequence of steps, and several of them depend on
 * ranks or boxes left by the one before.
 */
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/colour/ColorCells.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The limit holds for each direction separately. The arrays are not grown here, so hLines needs
// room for 100 more entries, and vLines and vPieces for 102 more, counting the two possible frame
// lines.
constexpr int kMaxDottedAdded = 100;

bool Present(const ColorYokoLine& l) { return l.state != -1; }
bool Present(const ColorTateLine& l) { return l.state != -1; }

// Gives the index of the line holding a rank, or -1 when no line has it; absorbed lines are found
// as well.
template <class Line>
int OfRank(const Line* lines, int count, int rank) {
    for (int i = 0; i < count; ++i)
        if (lines[i].order == rank) return i;
    return -1;
}

int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// Assigns ranks 0 to count - 1 from top to bottom by picking the smallest remaining centre in each
// round; equal centres keep array order. The visited field is only scratch space here and is zero
// again afterwards.
void order_yoko_lines(ColorYokoLine* lines, int count) {
    for (int i = 0; i < count; ++i) lines[i].visited = 0;
    for (int r = 0; r < count; ++r) {
        int best = -1, bestCentre = 0;
        for (int i = 0; i < count; ++i) {
            if (lines[i].visited) continue;
            const int c = (lines[i].y0 + lines[i].y1) / 2;
            if (best < 0 || c < bestCentre) best = i, bestCentre = c;
        }
        lines[best].visited = 1;
        lines[best].order = r;
    }
    for (int i = 0; i < count; ++i) lines[i].visited = 0;
}

// Ranks from left to right by swapping existing ranks, so the order fields must already hold 0 to
// count - 1 without repeats. Centres 30, 10, 20 with ranks 0, 1, 2 become ranks 1, 0, 2 in the
// first round and 2, 0, 1 in the second.
void order_tate_lines(ColorTateLine* lines, int count) {
    const auto centre = [&](int i) { return (lines[i].x0 + lines[i].x1) / 2; };
    for (int r = 0; r < count; ++r) {
        int holder = OfRank(lines, count, r);
        if (holder < 0) continue;
        for (int j = 0; j < count; ++j) {
            if (lines[j].order <= r || centre(j) >= centre(holder)) continue;
            std::swap(lines[j].order, lines[holder].order);
            holder = j;
        }
    }
}

namespace {

// The bottom edge of a horizontal line at column x: the last of its pieces
// that holds x, else the line's own.
int BottomAt(const ColorTableLines& t, int line, int x) {
    // Dotted horizontals are appended without a piece, so this fallback is what gives them a
    // bottom edge.
    int y = t.hLines[line].y1;
    for (int k = 0; k < t.hPieceCount; ++k)
        if (t.hPieces[k].line == line && t.hPieces[k].xs <= x && x <= t.hPieces[k].xe) y = t.hPieces[k].bottom;
    return y;
}

template <class Runs>
void GivePieces(Runs* runs, int count, int from, int to) {
    for (int k = 0; k < count; ++k)
        if (runs[k].line == from) runs[k].line = to;
}

}  // namespace

// Merges horizontals that run over the same columns at nearly the same height. The bottoms are
// compared through the pieces at both ends of the shared span, so two sloping lines are judged
// where they really meet and not by their whole boxes.
void merge_overlapping_yoko(ColorTableLines& t) {
    for (int i = 0; i < t.hCount; ++i) {
        ColorYokoLine& a = t.hLines[i];
        if (!Present(a)) continue;
        for (int j = 0; j < t.hCount; ++j) {
            ColorYokoLine& b = t.hLines[j];
            if (j == i || !Present(b) || !Present(a)) continue;
            if (b.x0 > a.x1 || a.x0 > b.x1) continue;
            const int lo = std::max(a.x0, b.x0), hi = std::min(a.x1, b.x1);
            // With columns 10..100 and 60..200 the bottoms are compared at 60 and 100; a
            // difference of 5 still merges, 6 does not.
            if (std::abs(BottomAt(t, i, lo) - BottomAt(t, j, lo)) > 5 || std::abs(BottomAt(t, i, hi) - BottomAt(t, j, hi)) > 5)
                continue;
            // The line that starts further left absorbs the other; this pair is taken when the
            // outer loop stands on that line.
            if (b.x0 < a.x0) continue;
            a.x0 = std::min(a.x0, b.x0), a.y0 = std::min(a.y0, b.y0);
            a.x1 = std::max(a.x1, b.x1), a.y1 = std::max(a.y1, b.y1);
            if (b.endRight > a.endRight) a.endRight = b.endRight, a.yRight = b.yRight;
            if (b.endLeft < a.endLeft) a.endLeft = b.endLeft, a.yLeft = b.yLeft;
            // One solid partner is enough to make the merged line solid, and the frame mark
            // likewise survives only if both have it.
            a.dotted = a.dotted && b.dotted ? 1 : 0;
            a.frame = a.frame && b.frame ? 1 : 0;
            b.state = -1;
            GivePieces(t.hPieces, t.hPieceCount, j, i);
        }
    }
}

// Merges verticals that share rows, with the taller one absorbing the shorter or equal one. Only
// the boxes are compared here, not the pieces.
void merge_overlapping_tate(ColorTableLines& t) {
    for (int i = 0; i < t.vCount; ++i) {
        ColorTateLine& a = t.vLines[i];
        if (!Present(a)) continue;
        for (int j = 0; j < t.vCount; ++j) {
            ColorTateLine& b = t.vLines[j];
            if (j == i || !Present(b)) continue;
            if (b.y0 > a.y1 || a.y0 > b.y1 || b.y1 - b.y0 > a.y1 - a.y0) continue;
            // Overlapping boxes must agree within 10 on both sides. Boxes lying apart need centres
            // within 2: 100..101 and 102..103 have centres 100 and 102 and still merge.
            const bool overlapX = b.x0 <= a.x1 && a.x0 <= b.x1;
            const bool same = overlapX ? std::abs(a.x0 - b.x0) <= 10 && std::abs(a.x1 - b.x1) <= 10
                                       : std::abs((a.x0 + a.x1) / 2 - (b.x0 + b.x1) / 2) <= 2;
            if (!same) continue;
            a.x0 = std::min(a.x0, b.x0), a.y0 = std::min(a.y0, b.y0);
            a.x1 = std::max(a.x1, b.x1), a.y1 = std::max(a.y1, b.y1);
            if (b.endBottom > a.endBottom) a.endBottom = b.endBottom, a.xBottom = b.xBottom;
            if (b.endTop < a.endTop) a.endTop = b.endTop, a.xTop = b.xTop;
            a.dotted = a.dotted && b.dotted ? 1 : 0;
            a.frame = a.frame && b.frame ? 1 : 0;
            b.state = -1;
            GivePieces(t.vPieces, t.vPieceCount, j, i);
        }
    }
}

namespace {

// One line of the end-to-end join along its length (a: start, b: end) and
// across it at each end (the start end's range s0..s1, the end end's e0..e1).
struct Joined {
    int a, b;
    int s0, s1, e0, e1;
    int lo, hi;          // the overall range across
    int sEnd, sCross;    // the start end's words (its end and its row or column there)
    int eEnd, eCross;    // and the far end's
};

// The end-to-end joins of both directions. The lines are read through
// accessors so that one routine serves both records.
template <class Line, class Runs, class Along0, class Along1, class Across0, class Across1, class EndsFromLine,
          class TakeStart, class TakeEnd, class SetBox>
int JoinEnds(Line* lines, int count, Runs* runs, int runCount, int extent, bool horizontal, Along0 along0,
             Along1 along1, Across0 across0, Across1 across1, EndsFromLine ends, TakeStart takeStart, TakeEnd takeEnd,
             SetBox setBox) {
    // The extra entry keeps the request above zero bytes for a table without lines. A line is
    // absorbed at most once per chain, so count entries suffice.
    auto* members = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * (static_cast<size_t>(count) + 1)));
    if (!members) return 10;
    for (int i = 0; i < count; ++i) {
        Line& li = lines[i];
        if (li.state == -1) continue;
        Joined j{along0(li), along1(li), across0(li), across1(li), across0(li), across1(li), across0(li), across1(li),
                 0, 0, 0, 0};
        // Narrows the range at each end to the outermost piece there. A sloping line's box covers
        // more than either end does, and would accept neighbours that do not continue it.
        ends(i, &j);
        int n = 0;
        // Absorbing a line moves one end of the chain, which can bring a line passed over earlier
        // in the scan within reach, so the scan repeats until nothing is added.
        for (bool grew = true; grew;) {
            grew = false;
            for (int k = 0; k < count; ++k) {
                Line& lk = lines[k];
                if (k == i || lk.state == -1) continue;
                // Two dotted verticals may lie 50 apart, everything else 25. The flag of the
                // starting line counts, not that of the line absorbed last.
                const int reach = horizontal ? 25 : (li.dotted && lk.dotted ? 50 : 25);
                if (along0(lk) - j.b > reach || j.a - along1(lk) > reach) continue;
                const int gap = along0(lk) > j.b ? along0(lk) - j.b : along1(lk) < j.a ? j.a - along1(lk) : 1;
                // The sideways tolerance grows with the gap: none up to 7, 1 at 20, 2 at 25 and 4
                // at 50.
                const int B = RoundHalfUp(0.07 * gap);
                // A line that overlaps the chain lengthwise is neither after nor before it and is
                // skipped; such pairs are left to the overlap merges, which run first.
                const bool after = along0(lk) > j.b && across0(lk) <= j.e1 + B && across1(lk) >= j.e0 - B;
                const bool before = along1(lk) < j.a && across0(lk) <= j.s1 + B && across1(lk) >= j.s0 - B;
                if (!after && !before) continue;
                // Provisional: the mark keeps the line from being absorbed twice and is taken back
                // below if the chain turns out too short.
                lk.state = -1;
                members[n++] = k;
                grew = true;
                if (after) {
                    j.b = along1(lk), j.e0 = across0(lk), j.e1 = across1(lk);
                    takeEnd(&j, lk);
                } else {
                    j.a = along0(lk), j.s0 = across0(lk), j.s1 = across1(lk);
                    takeStart(&j, lk);
                }
                j.lo = std::min(j.lo, across0(lk)), j.hi = std::max(j.hi, across1(lk));
            }
        }
        // A chain has to span at least half the table's extent to be kept; for an extent of 700
        // that is a length of 350.
        if (2 * (j.b - j.a) >= extent) {
            setBox(li, j);
            // A vertical that joined nothing keeps its state, while a horizontal is set to 0
            // either way.
            if (horizontal || n > 0) li.state = 0;
            for (int m = 0; m < n; ++m)
                for (int r = 0; r < runCount; ++r)
                    if (runs[r].line == members[m]) runs[r].line = i;
        } else {
            // The chain is dissolved but its lines stay present. Their boxes need no restoring,
            // because the chain grew only in j.
            li.state = 0;
            for (int m = 0; m < n; ++m) lines[members[m]].state = 0;
        }
    }
    OCR_FREE(members);
    return 0;
}

}  // namespace

// Joins horizontals end to end, measured against the table's width. Returns 10 if the work list
// cannot be allocated, else 0.
int SEL_YOKO_TOUGOU_HM_color(int left, int right, ColorTableLines& t) {
    ColorTableLines* tp = &t;
    return JoinEnds(
        t.hLines, t.hCount, t.hPieces, t.hPieceCount, right - left, true, [](const ColorYokoLine& l) { return l.x0; },
        [](const ColorYokoLine& l) { return l.x1; }, [](const ColorYokoLine& l) { return l.y0; },
        [](const ColorYokoLine& l) { return l.y1; },
        [tp](int i, Joined* j) {
            // The rows of the pieces at the line's two ends.
            int leftPiece = -1, rightPiece = -1;
            for (int k = 0; k < tp->hPieceCount; ++k) {
                const YokoRun& r = tp->hPieces[k];
                if (r.line != i) continue;
                if (leftPiece < 0 || r.xs < tp->hPieces[leftPiece].xs) leftPiece = k;
                if (rightPiece < 0 || r.xe > tp->hPieces[rightPiece].xe) rightPiece = k;
            }
            if (leftPiece >= 0) j->s0 = tp->hPieces[leftPiece].top, j->s1 = tp->hPieces[leftPiece].bottom;
            if (rightPiece >= 0) j->e0 = tp->hPieces[rightPiece].top, j->e1 = tp->hPieces[rightPiece].bottom;
            const ColorYokoLine& l = tp->hLines[i];
            j->sEnd = l.endLeft, j->sCross = l.yLeft, j->eEnd = l.endRight, j->eCross = l.yRight;
        },
        [](Joined* j, const ColorYokoLine& k) { j->sEnd = k.endLeft, j->sCross = k.yLeft; },
        [](Joined* j, const ColorYokoLine& k) { j->eEnd = k.endRight, j->eCross = k.yRight; },
        [](ColorYokoLine& l, const Joined& j) {
            l.x0 = j.a, l.x1 = j.b, l.y0 = j.lo, l.y1 = j.hi;
            l.endLeft = j.sEnd, l.yLeft = j.sCross, l.endRight = j.eEnd, l.yRight = j.eCross;
        });
}

// The same join with the axes exchanged: length runs along y, and the ranges at the ends are
// columns.
int SEL_TATE_TOUGOU_HM_color(int top, int bottom, ColorTableLines& t) {
    ColorTableLines* tp = &t;
    return JoinEnds(
        t.vLines, t.vCount, t.vPieces, t.vPieceCount, bottom - top, false, [](const ColorTateLine& l) { return l.y0; },
        [](const ColorTateLine& l) { return l.y1; }, [](const ColorTateLine& l) { return l.x0; },
        [](const ColorTateLine& l) { return l.x1; },
        [tp](int i, Joined* j) {
            // Without pieces both stay -1 and the ends keep the range of the line's own box.
            int topPiece = -1, bottomPiece = -1;
            for (int k = 0; k < tp->vPieceCount; ++k) {
                const TateRun& r = tp->vPieces[k];
                if (r.line != i) continue;
                if (topPiece < 0 || r.top < tp->vPieces[topPiece].top) topPiece = k;
                if (bottomPiece < 0 || r.bottom > tp->vPieces[bottomPiece].bottom) bottomPiece = k;
            }
            if (topPiece >= 0) j->s0 = tp->vPieces[topPiece].left, j->s1 = tp->vPieces[topPiece].right;
            if (bottomPiece >= 0) j->e0 = tp->vPieces[bottomPiece].left, j->e1 = tp->vPieces[bottomPiece].right;
            const ColorTateLine& l = tp->vLines[i];
            j->sEnd = l.endTop, j->sCross = l.xTop, j->eEnd = l.endBottom, j->eCross = l.xBottom;
        },
        [](Joined* j, const ColorTateLine& k) { j->sEnd = k.endTop, j->sCross = k.xTop; },
        [](Joined* j, const ColorTateLine& k) { j->eEnd = k.endBottom, j->eCross = k.xBottom; },
        [](ColorTateLine& l, const Joined& j) {
            l.y0 = j.a, l.y1 = j.b, l.x0 = j.lo, l.x1 = j.hi;
            l.endTop = j.sEnd, l.xTop = j.sCross, l.endBottom = j.eEnd, l.xBottom = j.eCross;
        });
}

// Closes a table whose sides are not ruled: the ends of its long horizontals are averaged, and a
// vertical is added at each side where none is near. The horizontals' ranks must be current, since
// the first and last long line by rank set the new line's height.
void add_tate_frame_lines(int left, int right, ColorTableLines& t) {
    // Despite the name this is the least length that counts: sides 100 and 1099 give 900.
    const int longest = static_cast<int>(0.9 * (right - left + 1));
    int n = 0, sumL = 0, sumR = 0, first = -1, last = -1;
    for (int r = 0; r < t.hCount; ++r) {
        const int i = OfRank(t.hLines, t.hCount, r);
        if (i < 0 || !Present(t.hLines[i]) || t.hLines[i].x1 - t.hLines[i].x0 < longest) continue;
        if (first < 0) first = i;
        last = i;
        sumL += t.hLines[i].x0, sumR += t.hLines[i].x1, ++n;
    }
    // Fewer than three long lines are too little evidence for a side; this also keeps the divisor
    // below from being zero.
    if (n < 3) return;
    const int L = sumL / n, R = sumR / n;
    const auto covered = [&](int x) {
        for (int i = 0; i < t.vCount; ++i)
            if (Present(t.vLines[i]) && (std::abs(t.vLines[i].x0 - x) <= 5 || std::abs(t.vLines[i].x1 - x) <= 5))
                return true;
        return false;
    };
    const auto add = [&](int x0, int mid) {
        ColorTateLine& l = t.vLines[t.vCount];
        l = ColorTateLine{};
        l.x0 = x0, l.x1 = x0 + 2, l.y0 = t.hLines[first].y0, l.y1 = t.hLines[last].y1;
        l.endTop = l.y0, l.endBottom = l.y1, l.xTop = l.xBottom = mid;
        // The new line takes the next free rank, not its place from left to right, so
        // order_tate_lines has to run afterwards.
        l.order = t.vCount;
        l.frame = 1;
        TateRun& r = t.vPieces[t.vPieceCount++];
        r = TateRun{};
        r.left = l.x0, r.right = l.x1, r.top = l.y0, r.bottom = l.y1;
        r.valid = 1;
        r.validity = 1;
        r.line = t.vCount;
        ++t.vCount;
    };
    // Both sides are tested before either line is added, so that a new left line cannot pass for
    // the right side of a narrow table.
    const bool leftMissing = !covered(L), rightMissing = !covered(R);
    if (leftMissing) add(L, L + 1);
    if (rightMissing) add(R - 2, R - 1);
}

int is_next_rank(const ColorYokoLine* lines, int a, int b) { return lines[b].order == lines[a].order + 1 ? 2 : 0; }

int prepare_color_table(ColorTableLines& t, const ColorTateLine* vDotted, int vDottedCount,
                        const ColorYokoLine* hDotted, int hDottedCount, ColorTableBox* box) {
    for (int i = 0; i < t.hCount; ++i) {
        ColorYokoLine& l = t.hLines[i];
        l.endLeft = l.x0, l.endRight = l.x1, l.yRight = l.y0, l.yLeft = l.y1;
        l.order = i, l.kind = 1, l.dotted = 0;
    }
    for (int i = 0; i < t.vCount; ++i) {
        ColorTateLine& l = t.vLines[i];
        l.endTop = l.y0, l.endBottom = l.y1, l.xTop = l.xBottom = l.x1;
        // These starting ranks are the repeat-free numbering that order_tate_lines swaps around.
        l.order = i, l.dotted = 0;
    }
    order_yoko_lines(t.hLines, t.hCount);
    order_tate_lines(t.vLines, t.vCount);
    // The sides come from the first and last line by rank. A direction without lines leaves the
    // caller's values in place.
    if (t.hCount > 0) {
        box->top = t.hLines[OfRank(t.hLines, t.hCount, 0)].y0;
        box->bottom = t.hLines[OfRank(t.hLines, t.hCount, t.hCount - 1)].y1;
    }
    if (t.vCount > 0) {
        box->left = t.vLines[OfRank(t.vLines, t.vCount, 0)].x0;
        box->right = t.vLines[OfRank(t.vLines, t.vCount, t.vCount - 1)].x1;
    }
    // The box is fixed before dotted lines come in, so the join lengths and the frame test keep to
    // the extent of the original lines.
    const ColorTableBox b = *box;
    const auto overlaps = [&](int x0, int y0, int x1, int y1) {
        return y1 >= b.top && y0 <= b.bottom && x1 >= b.left && x0 <= b.right;
    };
    for (int i = 0, added = 0; i < hDottedCount && added < kMaxDottedAdded; ++i) {
        const ColorYokoLine& d = hDotted[i];
        if (!overlaps(d.x0, d.y0, d.x1, d.y1)) continue;
        ColorYokoLine& l = t.hLines[t.hCount];
        l = ColorYokoLine{};
        // Widened by 5 lengthwise and 2 across, to help it meet its neighbours: 100..300 by 50..51
        // becomes 95..305 by 48..53.
        l.x0 = d.x0 - 5, l.y0 = d.y0 - 2, l.x1 = d.x1 + 5, l.y1 = d.y1 + 2;
        l.endLeft = l.x0, l.endRight = l.x1, l.yRight = l.y0, l.yLeft = l.y1;
        l.order = t.hCount, l.state = 1, l.kind = 1, l.dotted = 1;
        ++t.hCount, ++added;
    }
    for (int i = 0, added = 0; i < vDottedCount && added < kMaxDottedAdded; ++i) {
        const ColorTateLine& d = vDotted[i];
        if (!overlaps(d.x0, d.y0, d.x1, d.y1)) continue;
        ColorTateLine& l = t.vLines[t.vCount];
        l = ColorTateLine{};
        l.x0 = d.x0 - 2, l.x1 = d.x1 + 2, l.y0 = d.y0 - 5, l.y1 = d.y1 + 5;
        l.endTop = l.y0, l.endBottom = l.y1, l.xTop = l.x0, l.xBottom = l.x1;
        l.order = t.vCount, l.state = 1, l.dotted = 1;
        // Unlike a dotted horizontal, a dotted vertical also gets a piece of its own, linked
        // through the index it is about to occupy.
        TateRun& r = t.vPieces[t.vPieceCount++];
        r = TateRun{};
        r.left = l.x0, r.right = l.x1, r.top = l.y0, r.bottom = l.y1;
        r.valid = 1, r.validity = 1;
        r.line = t.vCount;
        ++t.vCount, ++added;
    }
    merge_overlapping_yoko(t);
    if (SEL_YOKO_TOUGOU_HM_color(b.left, b.right, t)) return 10;
    merge_overlapping_tate(t);
    if (SEL_TATE_TOUGOU_HM_color(b.top, b.bottom, t)) return 10;
    // Merging has shifted centres and the dotted lines were numbered at the end, so both
    // directions are ranked again before the frame step reads the ranks.
    order_yoko_lines(t.hLines, t.hCount);
    order_tate_lines(t.vLines, t.vCount);
    add_tate_frame_lines(b.left, b.right, t);
    order_tate_lines(t.vLines, t.vCount);
    return 0;
}
