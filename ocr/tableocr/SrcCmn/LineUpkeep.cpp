#include "ocr/tableocr/SrcCmn/LineUpkeep.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool Compatible(int a, int b) { return a == b || (a != 1 && b != 1); }

int RoundGap(int gap) { return static_cast<int>(0.07 * gap + 0.5); }

bool NoCrossing(int, int, int) { return false; }

// One line seen along its length (a, b) and across it (c, d), with the
// words of its two ends, for the merge shared by both directions.
struct AxisLine {
    int32_t *a, *b, *c, *d;      // along: start, end; across: low, high
    int32_t *endA, *crossA;      // the start end's position and its cross row (column)
    int32_t *endB, *crossB;      // the end end's
    int32_t* state;
    int32_t kind;
};

AxisLine Axis(YokoLine& l) {
    return {&l.xs, &l.xe, &l.top, &l.bottom, &l.leftReach, &l.yStart, &l.rightReach, &l.yEnd, &l.deleted, l.kind};
}
AxisLine Axis(TateLine& l) {
    return {&l.top, &l.bottom, &l.left, &l.right, &l.topReach, &l.xTop, &l.bottomReach, &l.xBottom, &l.deleted, l.kind};
}

// The merge of lines into groups ("tougou"): extent is the candidate's length along the
// lines; keep(xs, xe) tells whether a group stands.
template <class Line, class Run, class Keep, class Crossed>
int Tougou(int count, Line* lines, int runCount, Run* runs, bool doubleDotted, bool writeSingles, Keep keep,
           Crossed crossed) {
    if (count <= 0) return 0;
    auto* members = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(count)));
    if (!members) return 10;
    const int base = g_tableTuning.mergeStep * g_tablePage.gapTol2;
    for (int i = 0; i < count; ++i) {
        AxisLine li = Axis(lines[i]);
        if (*li.state == -1) continue;
        int n = 0;
        members[n++] = i;
        int s = *li.a, e = *li.b;
        int lo1 = *li.c, hi1 = *li.d;  // across range at the start end
        int lo2 = *li.c, hi2 = *li.d;  // at the far end
        int top = *li.c, bottom = *li.d;
        int endA = *li.endA, crossA = *li.crossA, endB = *li.endB, crossB = *li.crossB;
        for (bool grew = true; grew;) {
            grew = false;
            for (int j = 0; j < count; ++j) {
                if (j == i) continue;
                AxisLine lj = Axis(lines[j]);
                if (*lj.state == -1 || !Compatible(li.kind, lj.kind)) continue;
                const int T = doubleDotted && li.kind == 1 && lj.kind == 1 ? 2 * base : base;
                const int F = *lj.a > e ? RoundGap(*lj.a - e) : s > *lj.b ? RoundGap(s - *lj.b) : 1;
                if (*lj.a - e > T || s - *lj.b > T) continue;
                const bool after = *lj.a > e && *lj.c <= hi2 + F && lo2 - F <= *lj.d;
                const bool before = *lj.b < s && *lj.c <= hi1 + F && lo1 - F <= *lj.d;
                if (!after && !before) continue;
                // Added to the end test: the rows of the two facing ends meet
                // within the same allowance. The across range of a long line
                // is its box, which on a skewed page spans the line's rise, so
                // a line a few rows off the group's end still lay within it:
                // on a nested page the outer row rule's piece beside the host
                // cell and the sub-table's middle row, 3 to 11 rows apart
                // across the host's side, came back as one line whose slope
                // ran between their far ends, and the piece cut back at the
                // host lay pixels off its rule (the cells beside the host a
                // row of their own). The vertical twin likewise joined the
                // host's column rule below it to the sub-table's middle column.
                const int facing = after ? *lj.crossA - crossB : *lj.crossB - crossA;
                if (std::abs(facing) > F + 1) continue;
                // Added to the join across a crossing line: the joined line
                // runs straight between the far ends, and where that passes
                // more than a row from either facing end, the two are lines
                // of different slopes that meet at the crossing. On a nested
                // page the outer row rule's piece ending at the host cell's
                // side and the sub-table's middle row beyond it, their facing
                // ends a row apart, came back as one line; cut back at the
                // host, the piece kept the joined slope and its end lay a
                // row off its rule (the two cells across it 2 pixels off).
                if (crossed(after ? e : *lj.b, after ? *lj.a : s, after ? crossB : crossA)) {
                    const int farEnd = after ? endA : *lj.endA, farCross = after ? crossA : *lj.crossA;
                    const int otherEnd = after ? *lj.endB : endB, otherCross = after ? *lj.crossB : crossB;
                    const auto off = [&](int end, int cross) {
                        const double t = static_cast<double>(end - farEnd) / (otherEnd - farEnd);
                        return std::fabs(farCross + t * (otherCross - farCross) - cross);
                    };
                    if (otherEnd != farEnd && std::max(off(after ? endB : endA, after ? crossB : crossA),
                                                       off(after ? *lj.endA : *lj.endB,
                                                           after ? *lj.crossA : *lj.crossB)) > 1.0)
                        continue;
                }
                *lj.state = -1;
                members[n++] = j;
                grew = true;
                // Added to the end's row: a line under a quarter of the
                // group's length joined at an end, whose far row leaves the
                // group's line carried on to it by more than a row and
                // steeper than a chain of runs may slant (7 in 100), gives
                // its reach but not its row; the group's row is carried on
                // along its slope. A word in a merged cell, its letters'
                // feet on the row of the rule that is not drawn there, gave
                // the rule's piece beside the cell its end row two rows off,
                // and the cells across the piece lay two or three pixels off.
                const auto carried = [&](int fromEnd, int fromCross, int otherEnd, int otherCross, int to) {
                    if (fromEnd == otherEnd) return fromCross;
                    const double slope = static_cast<double>(fromCross - otherCross) / (fromEnd - otherEnd);
                    return fromCross + static_cast<int>(std::lround(slope * (to - fromEnd)));
                };
                const auto steep = [&](int row, int along, int reach, int length) {
                    const int off = std::abs(row - along);
                    return reach > 0 && off > 1 && 100 * off >= 7 * reach && 4 * length < e - s;
                };
                if (*lj.b > e) {
                    const int along = carried(endB, crossB, endA, crossA, *lj.endB);
                    const bool keepRow = steep(*lj.crossB, along, *lj.endB - endB, *lj.b - *lj.a);
                    e = *lj.b;
                    lo2 = *lj.c, hi2 = *lj.d;
                    endB = *lj.endB, crossB = keepRow ? along : *lj.crossB;
                }
                if (*lj.a < s) {
                    const int along = carried(endA, crossA, endB, crossB, *lj.endA);
                    const bool keepRow = steep(*lj.crossA, along, endA - *lj.endA, *lj.b - *lj.a);
                    s = *lj.a;
                    lo1 = *lj.c, hi1 = *lj.d;
                    endA = *lj.endA, crossA = keepRow ? along : *lj.crossA;
                }
                top = std::min(top, *lj.c);
                bottom = std::max(bottom, *lj.d);
            }
        }
        if (!keep(s, e)) {
            for (int k = 0; k < n; ++k) *Axis(lines[members[k]]).state = 0;
            continue;
        }
        if (n == 1 && !writeSingles) continue;
        *li.a = s, *li.b = e, *li.c = top, *li.d = bottom;
        *li.endA = endA, *li.crossA = crossA, *li.endB = endB, *li.crossB = crossB;
        *li.state = 0;
        if (n > 1)
            for (int r = 0; r < runCount; ++r)
                for (int k = 1; k < n; ++k)
                    if (runs[r].line == members[k]) {
                        runs[r].line = i;
                        break;
                    }
    }
    OCR_FREE(members);
    return 0;
}

}  // namespace

int S_yoko_tougou_hm(LblRect box, int count, YokoLine* lines, int runCount, YokoRun* runs) {
    const int W = box.x2 - box.x1;
    return Tougou(count, lines, runCount, runs, false, true,
                  [W](int s, int e) { return !(e - s < static_cast<int>(0.5 * W)); }, NoCrossing);
}

int SEL_YOKO_TOUGOU_HM(LblRect box, int count, YokoLine* lines, int runCount, YokoRun* runs, int tateCount,
                       const TateLine* tate) {
    const int W = box.x2 - box.x1;
    // A column line standing at the gap between columns lo and hi over the
    // row.
    const auto crossed = [tateCount, tate](int lo, int hi, int row) {
        for (int k = 0; k < tateCount; ++k) {
            const TateLine& t = tate[k];
            if (t.deleted != -1 && t.kind != 3 && t.left <= hi && t.right >= lo && t.top <= row && t.bottom >= row)
                return true;
        }
        return false;
    };
    return Tougou(count, lines, runCount, runs, false, true, [W](int s, int e) { return !(0.5 * W > e - s); },
                  crossed);
}

int SEL_TATE_TOUGOU_HM(LblRect box, int count, TateLine* lines, int runCount, TateRun* runs) {
    const int H = box.y2 - box.y1;
    return Tougou(count, lines, runCount, runs, true, false, [H](int s, int e) { return !(0.5 * H > e - s); },
                  NoCrossing);
}

void absorb_duplicate_tate(int count, TateLine* lines, int runCount, TateRun* runs) {
    const int D = g_tablePage.gapTol;
    for (int i = 0; i < count; ++i) {
        TateLine& a = lines[i];
        if (a.deleted == -1) continue;
        for (int j = 0; j < count; ++j) {
            TateLine& b = lines[j];
            if (j == i || b.deleted == -1 || a.deleted == -1) continue;
            if (!(a.top <= b.bottom && b.top <= a.bottom)) continue;
            if (b.bottom - b.top > a.bottom - a.top || !Compatible(a.kind, b.kind)) continue;
            const bool overlapX = a.left <= b.right && b.left <= a.right;
            const bool same = overlapX ? std::abs(a.left - b.left) <= 2 * D && std::abs(a.right - b.right) <= 2 * D
                                       : std::abs((a.left + a.right) / 2 - (b.left + b.right) / 2) <= D / 2;
            if (!same) continue;
            // Added to the duplicate test: a line that reaches past one end
            // of the other and shares no more rows with it than the
            // tolerance meets it end to end, and lies alongside it only
            // where the columns of the two facing ends meet. On a nested
            // page the sub-table's middle column, traced on into the host's
            // bottom rule, met the host's column rule below the host there,
            // 3 to 7 columns off; absorbed, it gave the rule its top end's
            // column, and the rule came back upright or turned the other
            // way, the cells below the host a column of their own.
            const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const bool above = b.top < a.top && b.bottom < a.bottom, below = b.top > a.top && b.bottom > a.bottom;
            if (shared <= D && (above || below) && std::abs(above ? b.xBottom - a.xTop : b.xTop - a.xBottom) > 2)
                continue;
            if (b.bottomReach > a.bottomReach) a.bottomReach = b.bottomReach, a.xBottom = b.xBottom;
            if (b.topReach < a.topReach) a.topReach = b.topReach, a.xTop = b.xTop;
            a.bottom = std::max(a.bottom, b.bottom);
            a.top = std::min(a.top, b.top);
            a.left = std::min(a.left, b.left);
            a.right = std::max(a.right, b.right);
            b.deleted = -1;
            a.kind = a.kind == 0 || b.kind == 0 ? 0 : (a.kind == 1 || b.kind == 1 ? 1 : a.kind);
            if (a.link == 1 && b.link != 1) a.link = 0;
            for (int r = 0; r < runCount; ++r)
                if (runs[r].line == j) runs[r].line = i;
        }
    }
}

namespace {

template <class Line>
void Compact(int* count, Line* lines, uint8_t* sides, int32_t* ranges) {
    int w = 0;
    for (int i = 0; i < *count; ++i) {
        if (lines[i].deleted == -1) continue;
        lines[w] = lines[i];
        if (sides) sides[w] = sides[i];
        if (ranges) ranges[2 * w] = ranges[2 * i], ranges[2 * w + 1] = ranges[2 * i + 1];
        ++w;
    }
    *count = w;
}

int Tolerance(int resolution) { return (resolution < 1 ? 400 : resolution) * 20 / 400; }

}  // namespace

void drop_overlapping_vlines(int* count, TateLine* lines, uint8_t* sides, int32_t* ranges, int resolution) {
    const int E = Tolerance(resolution);
    for (int i = 0; i < *count; ++i)
        for (int j = i + 1; j < *count; ++j) {
            TateLine &a = lines[i], &b = lines[j];
            if (!(a.topReach <= b.bottomReach && b.topReach <= a.bottomReach)) continue;
            if (!(a.left <= b.right + E && b.left <= a.right + E)) continue;
            const double li = a.bottomReach - a.topReach, lj = b.bottomReach - b.topReach;
            // Added to the length test: a chain of a few dots spread over a
            // long stretch (the strokes of the words of a column's cells,
            // chained at the largest gap beside the frame rule) is no second
            // rule however long it reaches; with 5 dots over a sixth of a
            // dashed frame rule of 94 it took the rule with it and the table
            // lost its side. At most 0.15 of the other line's dots make a
            // fragment too.
            const auto fragment = [&](double l, double other, int i0, int i1) {
                if (other <= 0 || l / other <= 0.15) return true;
                if (!ranges) return false;
                const int n = ranges[2 * i0 + 1] - ranges[2 * i0] + 1, m = ranges[2 * i1 + 1] - ranges[2 * i1] + 1;
                return m > 0 && static_cast<double>(n) / m <= 0.15;
            };
            if (li < lj) {
                a.deleted = -1;
                if (!fragment(li, lj, i, j)) b.deleted = -1;
            } else {
                b.deleted = -1;
                if (!fragment(lj, li, j, i)) a.deleted = -1;
            }
        }
    Compact(count, lines, sides, ranges);
}

void drop_overlapping_hlines(int* count, YokoLine* lines, uint8_t* sides, int32_t* ranges, int resolution) {
    const int E = Tolerance(resolution);
    for (int i = 0; i < *count; ++i)
        for (int j = i + 1; j < *count; ++j) {
            YokoLine &a = lines[i], &b = lines[j];
            if (!(a.leftReach <= b.rightReach && b.leftReach <= a.rightReach)) continue;
            if (!(a.top <= b.bottom + E && b.top <= a.bottom + E)) continue;
            a.deleted = b.deleted = -1;
        }
    Compact(count, lines, sides, ranges);
}

void rank_yoko_lines(int count, YokoLine* lines) {
    for (int i = 0; i < count; ++i) lines[i].merge[0] = 0;
    for (int r = 0; r < count; ++r) {
        int best = -1, bestMid = 0;
        for (int i = 0; i < count; ++i) {
            if (lines[i].merge[0]) continue;
            const int mid = (lines[i].top + lines[i].bottom) / 2;
            if (best < 0 || mid < bestMid) best = i, bestMid = mid;
        }
        lines[best].merge[0] = 1;
        lines[best].number = r;
    }
    for (int i = 0; i < count; ++i) lines[i].merge[0] = 0;
}
