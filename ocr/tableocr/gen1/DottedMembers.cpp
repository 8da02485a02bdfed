#include "ocr/tableocr/gen1/DottedMembers.h"

#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The rows (columns) of a piece a..b along the line from the dots of the
// line's range that overlap it: the first overlapping dot and the dots
// right after it that still overlap. False when none does.
template <bool kHorizontal>
bool DotRows(const DotBox* boxes, int first, int last, int a, int b, int* lo, int* hi) {
    const auto along1 = [](const DotBox& d) { return kHorizontal ? d.x1 : d.y1; };
    const auto along2 = [](const DotBox& d) { return kHorizontal ? d.x2 : d.y2; };
    const auto across1 = [](const DotBox& d) { return kHorizontal ? d.y1 : d.x1; };
    const auto across2 = [](const DotBox& d) { return kHorizontal ? d.y2 : d.x2; };
    int k = first;
    while (k <= last && !(along1(boxes[k]) <= b && along2(boxes[k]) >= a)) ++k;
    if (k > last) return false;
    *lo = across1(boxes[k]), *hi = across2(boxes[k]);
    for (++k; k <= last && along1(boxes[k]) <= b && along2(boxes[k]) >= a; ++k) {
        *lo = std::min<int>(*lo, across1(boxes[k]));
        *hi = std::max<int>(*hi, across2(boxes[k]));
    }
    return true;
}

// Cuts a clipped dotted line (along a0..a1, across c0..c1) into pieces of
// P; emit(along from, along to, across lo, across hi). False when the run
// list would overflow.
template <bool kHorizontal, class Emit>
bool Cut(int a0, int a1, int c0, int c1, int bandWidth, int side, int P, const DotBox* boxes, int first, int last,
         int runCount, Emit emit) {
    const int L = a1 - a0 + 1, k = L / P, pieces = k + (L % P ? 1 : 0);
    if (runCount + pieces > kMaxTableRuns) return false;
    const int c = std::min(bandWidth, c1 - c0 + 1);
    const int base = side > 0 ? c0 : c1 - c + 1;
    const int num = c1 - c0 + 1 - c, den = std::max(1, (L + P - 1) / P);
    for (int j = 0; j < k; ++j) {
        const int a = a0 + j * P, b = a + P - 1;
        int lo, hi;
        if (!DotRows<kHorizontal>(boxes, first, last, a, b, &lo, &hi)) {
            lo = base + side * (num * j / den);
            hi = lo + c - 1;
        }
        emit(a, b, lo, hi);
    }
    if (L % P) {
        const int b = a1, a = k > 0 ? a1 - (P - 1) : a0;
        int lo, hi;
        if (!DotRows<kHorizontal>(boxes, first, last, a, b, &lo, &hi)) lo = c1 - c + 1, hi = c1;
        emit(a, b, lo, hi);
    }
    return true;
}

// The labels that may stand on a row of the box: not taller than the
// limit, meeting the box grown across by the most a row may leave it. The
// box ends at the lines' pieces, and on a skewed page a row's last dashes
// beyond its last piece (past a word standing on it, at a corner) lie
// lower or higher than any piece: up to the rise of a page turned a degree
// over the box's width, and the row's own offset. The walk holds each
// label to the row's fit. Returns their number, listed in work.
int RowLabels(const DottedAcross& x, const TableBox& box) {
    const int slack = (box.x2 - box.x1) / 50 + g_tableTuning.hOffsetMax;
    const int y1 = box.y1 - slack, y2 = box.y2 + slack;
    int n = 0;
    for (int k = 1; k <= x.labelCount; ++k) {
        const LblRect& l = x.labels[k];
        if (l.y2 - l.y1 + 1 > x.heightMax) continue;
        if (l.x1 > box.x2 || l.x2 < box.x1 || l.y1 > y2 || l.y2 < y1) continue;
        x.work[n++] = k;
    }
    return n;
}

// Walks from the end at x0 of dotted line i (dir +1 to the right, -1 to the
// left) over what stands on its row; returns the end it reaches, or x0 when
// the walk meets neither another piece of the row nor a vertical dotted
// line.
int WalkRow(const DottedAcross& x, int rowLabels, const TableBox& box, const YokoLine* dotted, int dottedCount,
            const DotFit* rowFits, int i, int x0, int dir) {
    const int gap = g_tableTuning.hGapMax, off = g_tableTuning.hOffsetMax, vGap = g_tableTuning.vGapMax;
    const DotFit& f = rowFits[i];
    int p = x0, reached = x0;
    for (bool moved = true; moved;) {
        moved = false;
        const int row = f.At(p);
        // Another piece of the row within the gap ends the walk on its end.
        for (int j = 0; j < dottedCount; ++j) {
            const YokoLine& d = dotted[j];
            if (j == i || d.deleted == -1 || !rowFits[j].ok) continue;
            const int near = dir > 0 ? d.leftReach : d.rightReach;
            const int step = dir > 0 ? near - p : p - near;
            if (step < 0 || step > gap || std::abs(rowFits[j].At(near) - f.At(near)) > off) continue;
            return near;
        }
        // A vertical dotted line crossing the row within the gap. Its end
        // may stop up to its own largest gap short of the row: at a corner
        // the last dash is joined to the row's into one piece that is
        // neither line's dot, as the grid boxes allow for.
        for (int j = 0; j < x.tateCount; ++j) {
            const TateLine& v = x.tate[j];
            if (v.deleted == -1 || v.topReach > row + vGap || v.bottomReach < row - vGap) continue;
            const int step = dir > 0 ? v.left - p : p - v.right;
            const int far = dir > 0 ? v.right : v.left;
            if (step > gap) continue;
            if (dir > 0 ? far <= p : far >= p) {
                // Passed over by a label on the row (a corner's joined
                // piece): the line is reached all the same.
                if (dir > 0 ? far > reached : far < reached) reached = far;
                continue;
            }
            p = reached = far;
            moved = true;
        }
        // At the box's side: stop once the lines a label carried the walk
        // over have been looked at (a corner's joined piece reaching the
        // side carries it over the frame column).
        if (dir > 0 ? p >= box.x2 : p <= box.x1) break;
        // A label on the row within the gap.
        for (int m = 0; m < rowLabels; ++m) {
            const LblRect& l = x.labels[x.work[m]];
            if (l.y1 > row + off || l.y2 < row - off) continue;
            const int step = dir > 0 ? l.x1 - p : p - l.x2;
            const int far = dir > 0 ? l.x2 : l.x1;
            if (step > gap || (dir > 0 ? far <= p : far >= p)) continue;
            p = far;
            moved = true;
        }
    }
    return reached;
}

}  // namespace

int sel_add_dotted_yoko(const TableBox& box, const YokoLine* dotted, int dottedCount, YokoLine* lines, int* lineCount,
                        YokoRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges, DotFit* fits, const DottedAcross* across) {
    int added = 0;
    const int P = std::max(1, reach);
    const DotFit* rowFits = across ? across->rowFits : nullptr;
    const int rowLabels = across ? RowLabels(*across, box) : 0;
    for (int i = 0; i < dottedCount; ++i) {
        const YokoLine& d = dotted[i];
        if (d.deleted == -1) continue;
        if (!(d.leftReach <= box.x2 && d.rightReach >= box.x1 && d.top <= box.y2 && d.bottom >= box.y1)) continue;
        if (*lineCount >= kMaxTableLines) return -1;
        const int y1 = std::max(d.top, box.y1), y2 = std::min(d.bottom, box.y2);
        int re = std::min(d.rightReach, box.x2), le = std::max(d.leftReach, box.x1);
        if (!((re != box.x2 && le != box.x1) || re - le >= g_tableTuning.hClipLengthMin)) continue;
        if (rowFits && rowFits[i].ok) {
            re = std::min(WalkRow(*across, rowLabels, box, dotted, dottedCount, rowFits, i, re, 1), box.x2);
            le = std::max(WalkRow(*across, rowLabels, box, dotted, dottedCount, rowFits, i, le, -1), box.x1);
        }
        const int index = *lineCount;
        YokoLine& l = lines[index];
        std::memset(&l, 0, sizeof(l));
        l.top = y1, l.bottom = y2;
        l.rightReach = re, l.leftReach = le;
        l.number = index;
        l.usable = 1;
        l.kind = 1;
        const int side = sides[i] == 1 ? 1 : -1;
        const bool ok = Cut<true>(le, re, y1, y2, g_tableTuning.hDotHeightMax, side, P, boxes, ranges[2 * i],
                                  ranges[2 * i + 1], *runCount, [&](int a, int b, int lo, int hi) {
                                      YokoRun& r = runs[(*runCount)++];
                                      std::memset(&r, 0, sizeof(r));
                                      r.xs = a, r.xe = b, r.top = lo, r.bottom = hi;
                                      r.line = index;
                                      r.rightReach = b, r.leftReach = a;
                                      r.flag = 1;
                                  });
        if (!ok) return -1;
        if (fits) dotted_fit(boxes, ranges[2 * i], ranges[2 * i + 1], le, re, true, &fits[added]);
        ++*lineCount;
        ++added;
    }
    return added;
}

void sel_walk_dotted_yoko(const TableBox& box, const YokoLine* dotted, int dottedCount, const DottedAcross& across,
                          YokoLine* out) {
    const int rowLabels = RowLabels(across, box);
    for (int i = 0; i < dottedCount; ++i) {
        out[i] = dotted[i];
        if (dotted[i].deleted == -1 || !across.rowFits || !across.rowFits[i].ok) continue;
        const YokoLine& d = dotted[i];
        const int re = std::min(d.rightReach, box.x2), le = std::max(d.leftReach, box.x1);
        if (re < le) continue;
        out[i].rightReach = std::max(d.rightReach, WalkRow(across, rowLabels, box, dotted, dottedCount, across.rowFits,
                                                           i, re, 1));
        out[i].leftReach = std::min(d.leftReach, WalkRow(across, rowLabels, box, dotted, dottedCount, across.rowFits,
                                                         i, le, -1));
    }
}

int sel_add_dotted_tate(const TableBox& box, const TateLine* dotted, int dottedCount, TateLine* lines, int* lineCount,
                        TateRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges, DotFit* fits) {
    int added = 0;
    const int P = std::max(1, reach);
    for (int i = 0; i < dottedCount; ++i) {
        const TateLine& d = dotted[i];
        if (d.deleted == -1) continue;
        if (!(d.topReach <= box.y2 && d.bottomReach >= box.y1 && d.left <= box.x2 && d.right >= box.x1)) continue;
        if (*lineCount >= kMaxTableLines) return -1;
        const int x1 = std::max(d.left, box.x1), x2 = std::min(d.right, box.x2);
        const int be = std::min(d.bottomReach, box.y2), te = std::max(d.topReach, box.y1);
        if (!((be != box.y2 && te != box.y1) || be - te >= g_tableTuning.vClipLength2 / 2)) continue;
        const int index = *lineCount;
        TateLine& l = lines[index];
        std::memset(&l, 0, sizeof(l));
        l.left = x1, l.right = x2;
        l.topReach = te, l.bottomReach = be;
        l.xTop = l.xBottom = (x1 + x2) / 2;
        l.number = index;
        l.kind = 1;
        const int side = sides[i] == 1 ? 1 : -1;
        const bool ok = Cut<false>(te, be, x1, x2, g_tableTuning.vDotWidthMax, side, P, boxes, ranges[2 * i],
                                   ranges[2 * i + 1], *runCount, [&](int a, int b, int lo, int hi) {
                                       TateRun& r = runs[(*runCount)++];
                                       std::memset(&r, 0, sizeof(r));
                                       r.left = lo, r.right = hi, r.top = a, r.bottom = b;
                                       r.line = index;
                                       r.topReach = a, r.bottomReach = b;
                                       r.xTop = r.xBottom = (lo + hi) / 2;
                                       r.kind = 1;
                                   });
        if (!ok) return -1;
        if (fits) dotted_fit(boxes, ranges[2 * i], ranges[2 * i + 1], te, be, false, &fits[added]);
        ++*lineCount;
        ++added;
    }
    return added;
}

void sel_reach_dotted_tate_ends(TateLine* lines, const DotFit* fits, int count, const YokoLine* rows, int rowCount) {
    const int least = g_tableTuning.hOffsetMax, most = g_tableTuning.vGapMax;
    // Two pieces of one column meeting across a dotted row: where a word's
    // stroke and the row's dash join the column's dashes next to the row
    // into pieces too tall for dots, the column's chain ends more than a gap
    // above the row and starts again below it. Both ends reach the row when
    // the pieces, lined up, lie no more than two gaps apart with the row
    // between them.
    for (int i = 0; i < count; ++i) {
        TateLine& a = lines[i];
        if (!fits[i].ok || a.kind != 1 || a.deleted == -1) continue;
        for (int j = 0; j < count; ++j) {
            TateLine& b = lines[j];
            if (j == i || !fits[j].ok || b.kind != 1 || b.deleted == -1) continue;
            if (b.top <= a.bottom || b.top - a.bottom > 2 * most) continue;
            if (std::abs(fits[i].At(b.top) - fits[j].At(b.top)) > g_tableTuning.vOffsetMax) continue;
            for (int k = 0; k < rowCount; ++k) {
                const YokoLine& h = rows[k];
                if (h.deleted == -1 || h.xe <= h.xs || h.kind != 1) continue;
                if (a.xBottom < h.xs || a.xBottom > h.xe) continue;
                const int y = h.yStart + (h.yEnd - h.yStart) * (a.xBottom - h.xs) / (h.xe - h.xs);
                if (y <= a.bottom || y >= b.top) continue;
                a.bottom = a.bottomReach = y, a.xBottom = fits[i].At(y);
                b.top = b.topReach = y, b.xTop = fits[j].At(y);
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        TateLine& l = lines[i];
        if (!fits[i].ok || l.kind != 1 || l.deleted == -1) continue;
        // The lowest row under the bottom end column, the highest over the
        // top one. Only the outermost: a column stopping short of an inner
        // row is a word's strokes, not a rule.
        int low = -1, high = -1;
        for (int j = 0; j < rowCount; ++j) {
            const YokoLine& h = rows[j];
            if (h.deleted == -1 || h.xe <= h.xs || h.kind != 1) continue;
            const auto rowAt = [&](int x) { return h.yStart + (h.yEnd - h.yStart) * (x - h.xs) / (h.xe - h.xs); };
            if (l.xBottom >= h.xs && l.xBottom <= h.xe) low = std::max(low, rowAt(l.xBottom));
            if (l.xTop >= h.xs && l.xTop <= h.xe) {
                const int y = rowAt(l.xTop);
                if (high < 0 || y < high) high = y;
            }
        }
        if (low >= 0 && low - l.bottom > least && low - l.bottom <= most)
            l.bottom = l.bottomReach = low, l.xBottom = fits[i].At(low);
        if (high >= 0 && l.top - high > least && l.top - high <= most)
            l.top = l.topReach = high, l.xTop = fits[i].At(high);
    }
}

namespace {

bool Meet(const YokoLine& h, const TateLine& v, int hGap, int vGap) {
    return h.leftReach - hGap <= v.right && h.rightReach + hGap >= v.left && v.topReach - vGap <= h.bottom &&
           v.bottomReach + vGap >= h.top;
}

int Root(int* parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

int sel_dotted_grid_boxes(const YokoLine* yoko, int yokoCount, const TateLine* tate, int tateCount, int* work,
                          LblRect* grids, int capacity) {
    const int hGap = g_tableTuning.hGapMax, vGap = g_tableTuning.vGapMax;
    const int n = yokoCount + tateCount;
    for (int i = 0; i < n; ++i) work[i] = i;
    for (int i = 0; i < yokoCount; ++i) {
        if (yoko[i].deleted == -1) continue;
        for (int j = 0; j < tateCount; ++j)
            if (tate[j].deleted != -1 && Meet(yoko[i], tate[j], hGap, vGap))
                work[Root(work, i)] = Root(work, yokoCount + j);
    }
    int found = 0;
    for (int g = 0; g < n && found < capacity; ++g) {
        if (work[g] != g) continue;
        // The cell test over the group's pairs of vertical lines.
        bool cell = false;
        for (int a = 0; a < tateCount && !cell; ++a) {
            if (tate[a].deleted == -1 || Root(work, yokoCount + a) != g) continue;
            for (int b = a + 1; b < tateCount && !cell; ++b) {
                if (tate[b].deleted == -1 || Root(work, yokoCount + b) != g) continue;
                if (tate[b].left <= tate[a].right && tate[a].left <= tate[b].right) continue;
                // Two rules that meet both, one above the other.
                const YokoLine* first = nullptr;
                for (int i = 0; i < yokoCount && !cell; ++i) {
                    const YokoLine& h = yoko[i];
                    if (h.deleted == -1 || !Meet(h, tate[a], hGap, vGap) || !Meet(h, tate[b], hGap, vGap)) continue;
                    if (!first) first = &h;
                    else cell = h.top > first->bottom || h.bottom < first->top;
                }
            }
        }
        if (!cell) continue;
        int x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
        for (int i = 0; i < yokoCount; ++i)
            if (yoko[i].deleted != -1 && Root(work, i) == g) {
                x1 = std::min(x1, yoko[i].leftReach), x2 = std::max(x2, yoko[i].rightReach);
                y1 = std::min(y1, yoko[i].top), y2 = std::max(y2, yoko[i].bottom);
            }
        for (int j = 0; j < tateCount; ++j)
            if (tate[j].deleted != -1 && Root(work, yokoCount + j) == g) {
                x1 = std::min(x1, tate[j].left), x2 = std::max(x2, tate[j].right);
                y1 = std::min(y1, tate[j].topReach), y2 = std::max(y2, tate[j].bottomReach);
            }
        LblRect& box = grids[found++];
        box = LblRect{};
        box.x1 = static_cast<uint16_t>(std::max(x1, 0)), box.y1 = static_cast<uint16_t>(std::max(y1, 0));
        box.x2 = static_cast<uint16_t>(x2), box.y2 = static_cast<uint16_t>(y2);
    }
    return found;
}

// A solid line's row is its middle rounded down, so a row stands for a
// middle a quarter of a pixel past it on average; the fit takes the row that
// stands nearest to its middle.
int DotFit::At(int a) const { return static_cast<int>(std::floor((at + slope * 2 * a) / 2 + 0.25)); }

bool dotted_fit(const DotBox* boxes, int first, int last, int a0, int a1, bool horizontal, DotFit* out) {
    // Sums in doubled coordinates (a box's centre is a whole number there).
    double n = 0, sa = 0, sc = 0, saa = 0, sac = 0;
    double slope = 0, at = 0;
    const auto fit = [&](bool trim) {
        n = sa = sc = saa = sac = 0;
        for (int k = first; k <= last; ++k) {
            const DotBox& d = boxes[k];
            const int a = horizontal ? d.x1 + d.x2 : d.y1 + d.y2, c = horizontal ? d.y1 + d.y2 : d.x1 + d.x2;
            if (a < 2 * a0 || a > 2 * a1) continue;
            if (trim && std::fabs(c - (at + slope * a)) > 2.0) continue;
            n += 1, sa += a, sc += c, saa += static_cast<double>(a) * a, sac += static_cast<double>(a) * c;
        }
        if (n < 2) return false;
        const double den = n * saa - sa * sa;
        slope = den > 0 ? (n * sac - sa * sc) / den : 0;
        at = (sc - slope * sa) / n;
        return true;
    };
    *out = DotFit{};
    if (!fit(false)) return false;
    const double s0 = slope, t0 = at;
    double m[5] = {n, sa, sc, saa, sac};
    if (fit(true)) m[0] = n, m[1] = sa, m[2] = sc, m[3] = saa, m[4] = sac;
    else slope = s0, at = t0;
    *out = DotFit{at, slope, 1};
    out->meanA = m[1] / m[0], out->meanC = m[2] / m[0];
    out->saa = m[3] - m[1] * m[1] / m[0], out->sac = m[4] - m[1] * m[2] / m[0];
    return true;
}

void dotted_share_slope(DotFit* fits, const bool* use, int count) {
    double saa = 0, sac = 0;
    for (int i = 0; i < count; ++i)
        if (use[i] && fits[i].ok) saa += fits[i].saa, sac += fits[i].sac;
    if (saa <= 0) return;
    const double slope = sac / saa;
    for (int i = 0; i < count; ++i)
        if (use[i] && fits[i].ok) fits[i].slope = slope, fits[i].at = fits[i].meanC - slope * fits[i].meanA;
}

void sel_fit_dotted_yoko(const YokoLine* dotted, int dottedCount, const DotBox* boxes, const int32_t* ranges,
                         DotFit* fits) {
    for (int i = 0; i < dottedCount; ++i)
        dotted_fit(boxes, ranges[2 * i], ranges[2 * i + 1], dotted[i].leftReach, dotted[i].rightReach, true, &fits[i]);
}

namespace {

// The overlap filters' tolerance across the lines.
int AcrossTolerance(int resolution) { return (resolution < 1 ? 400 : resolution) * 20 / 400; }

}  // namespace

void sel_part_dotted_pieces_tate(int count, TateLine* lines, int resolution) {
    const int E = AcrossTolerance(resolution), dot = g_tableTuning.vDotHeightMax;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            TateLine &a = lines[i], &b = lines[j];
            if (i == j || !(a.left <= b.right + E && b.left <= a.right + E)) continue;
            if (!(a.topReach < b.topReach && a.bottomReach < b.bottomReach)) continue;
            if (a.bottomReach < b.topReach || a.bottomReach - b.topReach >= dot) continue;
            a.bottomReach = b.topReach - 1;
        }
}

void sel_part_dotted_pieces_yoko(int count, YokoLine* lines, int resolution) {
    const int E = AcrossTolerance(resolution), dot = g_tableTuning.hDotWidthMax;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            YokoLine &a = lines[i], &b = lines[j];
            if (i == j || !(a.top <= b.bottom + E && b.top <= a.bottom + E)) continue;
            if (!(a.leftReach < b.leftReach && a.rightReach < b.rightReach)) continue;
            if (a.rightReach < b.leftReach || a.rightReach - b.leftReach >= dot) continue;
            a.rightReach = b.leftReach - 1;
        }
}
