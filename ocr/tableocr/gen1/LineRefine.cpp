#include "ocr/tableocr/gen1/LineRefine.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/RunBuckets.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

template <class SameLine>
void MergeStacked(int count, YokoRun* runs, int gap, bool signedGap, SameLine sameLine) {
    for (int p = 0; p < count; ++p) {
        YokoRun& a = runs[p];
        if (a.used || a.flag == 1) continue;
        for (int q = p + 1; q < count; ++q) {
            YokoRun& b = runs[q];
            if (b.xs > a.xs) break;
            if (b.xs != a.xs || b.used || b.flag == 1 || b.xe != a.xe || !sameLine(a, b)) continue;
            const int d = b.top - a.bottom;
            if (signedGap ? d > gap : std::abs(d) > gap) continue;
            a.top = std::min(a.top, b.top);
            a.bottom = std::max(a.bottom, b.bottom);
            b.used = 1;
        }
    }
}

// Rows (columns, for the vertical form) of the full page within x1..x2 of
// row y; 0 outside the page.
struct ProfilePage {
    const uint8_t* bits;
    size_t stride;
    int width, height;
    int Row(int y, int x1, int x2) const {
        if (y < 0 || y >= height) return 0;
        x1 = std::max(x1, 0), x2 = std::min(x2, width - 1);
        return tbl_bits_count(bits + stride * y, x1, x2);
    }
    int Column(int x, int y1, int y2) const {
        if (x < 0 || x >= width) return 0;
        y1 = std::max(y1, 0), y2 = std::min(y2, height - 1);
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        int n = 0;
        for (int y = y1; y <= y2; ++y) n += (bits[stride * y + (x >> 3)] & bit) != 0;
        return n;
    }
};

// The profile test over lines lo..hi of a count function.
template <class Count>
int HollowProfile(int lo, int hi, int high, int low, Count count) {
    int innerTop = hi, innerBottom = lo;
    bool full = false;
    for (int y = lo; y <= hi; ++y) {
        if (count(y) > high) full = true;
        else if (full) {
            innerTop = y;
            break;
        }
    }
    full = false;
    for (int y = hi + 1; y >= lo; --y) {
        if (count(y) > high) full = true;
        else if (full) {
            innerBottom = y;
            break;
        }
    }
    for (int y = innerTop; y <= innerBottom; ++y)
        if (count(y) < low) return 2;
    return 0;
}

ProfilePage FullPage(const uint8_t* page, int pageWidth) {
    return ProfilePage{page, static_cast<size_t>((pageWidth + 7) / 8), pageWidth, g_tablePage.fullHeight};
}

}  // namespace

int tbl_merge_stacked_runs(int count, YokoRun* runs) {
    MergeStacked(count, runs, 6, false, [](const YokoRun&, const YokoRun&) { return true; });
    return 0;
}

int tbl_merge_stacked_line_runs(int count, YokoRun* runs) {
    MergeStacked(count, runs, 10, true, [](const YokoRun& a, const YokoRun& b) { return a.line == b.line; });
    return 0;
}

int tbl_hollow_profile(int x1, int y1, int x2, int y2, int high, int low, const uint8_t* page, int pageWidth) {
    const ProfilePage p = FullPage(page, pageWidth);
    return HollowProfile(y1, y2, high, low, [&](int y) { return p.Row(y, x1, x2); });
}

int tbl_hollow_profile_v(int x1, int y1, int x2, int y2, int high, int low, const uint8_t* page, int pageWidth) {
    const ProfilePage p = FullPage(page, pageWidth);
    return HollowProfile(x1, x2, high, low, [&](int x) { return p.Column(x, y1, y2); });
}

int tbl_mark_hollow_runs(int runCount, YokoRun* runs, int lineCount, const YokoLine* lines, const uint8_t* page,
                         int pageWidth) {
    const int f = g_tablePage.stretch;
    for (int i = 0; i < runCount; ++i) {
        YokoRun& r = runs[i];
        if (r.line < 0 || r.line >= lineCount || lines[r.line].deleted == -1 || r.flag == 1) continue;
        const int d = (r.xe - r.xs + 1) * f;
        if (tbl_hollow_profile(f * r.xs, f * r.top, f * (r.xe + 1), f * (r.bottom + 1), d * 90 / 100, d * 30 / 100,
                               page, pageWidth) == 2)
            r.flag = 2;
    }
    return 0;
}

int tbl_find_hollow_lines(int runCount, const YokoRun* runs, int* lineCount, YokoLine* lines, const uint8_t*) {
    const int original = *lineCount;
    auto ownerOf = [](const YokoRun& r) { return r.line; };
    RunBuckets buckets(runs, runCount, original, ownerOf);
    for (int l = 0; l < original; ++l) {
        YokoLine& line = lines[l];
        if (line.deleted == -1) continue;
        line.hollow = 0;
        int minH = line.bottom - line.top + 1, maxH = 0, b = 0, c = 0, total = 0, added = 0;
        auto append = [&](int deleted) {
            YokoLine& s = lines[(*lineCount)++];
            s = YokoLine{};
            s.xs = s.leftReach = b;
            s.xe = s.rightReach = c;
            s.top = line.top;
            s.bottom = line.bottom;
            s.yStart = s.yEnd = (line.top + line.bottom) / 2;
            s.number = *lineCount - 1;
            s.deleted = deleted;
            s.usable = 1;
            s.kind = 2;
            s.meanThickness = 2;
            s.thickness = 2.0f;
        };
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            const YokoRun& r = runs[i];
            const int h = r.bottom - r.top + 1;
            minH = std::min(minH, h);
            maxH = std::max(maxH, h);
            if (r.flag == 2) {
                line.hollow = 2;
                if (c == 0) b = r.xs;
                c = r.xe;
            } else if (c > 0 && r.xs > c) {
                const int length = c - b + 1;
                total += length;
                if (length > 50 && *lineCount < kMaxTableLines) {
                    append(-1);
                    ++added;
                }
                c = 0;
            }
        });
        if (c > 0) total += c - b + 1;
        const int W = line.xe - line.xs + 1;
        if (total > W * 95 / 100 || (total > W * 10 / 100 && 2 * maxH <= 3 * minH)) {
            line.kind = 2;
            *lineCount -= added;
        } else if (c > 0 && c - b + 1 > 50 && *lineCount < kMaxTableLines) {
            // The stretch still open at the line's end is kept as a deleted
            // record like the closed ones, not as a live line: it lies on the
            // line's own rule, and a live copy is only joined back into the
            // line where the merge's bottom test meets it (a copy owns no run,
            // so the test reads its box, which on a skewed page lies rows off
            // the run's); elsewhere the rule came back twice, with a second
            // row of cells.
            append(-1);
        }
    }
    return 0;
}

namespace {

struct ArcSums {
    int accepted = 0, side = 0, thickness = 0;
};

inline bool PagePixel(const TraceImage& img, int x, int y) {
    if (x < 0 || y < 0 || y >= img.height || x >= img.rowBytes * 8) return false;
    return (img.bits[static_cast<size_t>(img.rowBytes) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// A place of the reading: its span, the middle (rounded down) and twice the
// exact middle of its black, and where along the line it lies.
struct RulePlace {
    int span = 0, centre = -1, twice = 0, at = 0;
    void Take(int first, int last, int a) {
        span = last - first + 1, centre = last - span / 2, twice = first + last, at = a;
    }
    bool ThinnerThan(const RulePlace& o) const { return o.centre < 0 || span < o.span; }
};

// The middle of a ruled line across it near one of its ends: over the
// stretch from the end 'at' inward ('inward' +1 or -1) by 'size', not past
// the line's other end 'other', and across from c0 to c1, the place with the
// thinnest black span gives the middle of that span (ties go to the place
// farther from the end, away from an arc that may still run beside it).
// Places where a crossing line or a word widens the black lose to those of
// the rule alone. -1 when no more than three quarters of the places of the
// stretch hold black: no rule runs along it (a crossing line where the line
// bridges a merged cell, the strokes of a word). pixel(along, across) reads
// the page. read, when given, receives the place read (no centre for -1).
template <class Pixel>
int RuleMiddleNearEnd(int at, int size, int inward, int other, int c0, int c1, Pixel pixel, RulePlace* read = nullptr) {
    int a1 = at + inward * std::max(size, 4);
    if ((other - at) * inward <= 0) return -1;
    if ((other - a1) * inward < 0) a1 = other;
    int places = 0, inked = 0, cut = 0;
    // The thinnest place, the thinnest whole one, the thinnest whole one
    // inward of the latest cut place (the one nearest the end so far) and
    // the thinnest since it, with the counts of whole places of the last two,
    // and the thinnest place up to the latest cut place.
    RulePlace best, whole, inwardOfCut, sinceCut, bestToCut;
    int wholeInward = 0, wholeSince = 0;
    for (int a = a1;; a -= inward) {
        int first = -1, last = -1;
        for (int c = c0; c <= c1; ++c)
            if (pixel(a, c)) {
                if (first < 0) first = c;
                last = c;
            }
        ++places;
        if (first >= 0) {
            ++inked;
            RulePlace here;
            here.Take(first, last, a);
            if (here.ThinnerThan(best)) best = here;
            // Black that runs on past the box is cut by it: its span there
            // is the box's, not the black's.
            if ((first == c0 && pixel(a, c0 - 1)) || (last == c1 && pixel(a, c1 + 1))) {
                ++cut;
                bestToCut = best;
                if (sinceCut.centre >= 0 && sinceCut.ThinnerThan(inwardOfCut)) inwardOfCut = sinceCut;
                wholeInward += wholeSince, wholeSince = 0, sinceCut = RulePlace();
            } else {
                if (here.ThinnerThan(whole)) whole = here;
                if (here.ThinnerThan(sinceCut)) sinceCut = here;
                ++wholeSince;
            }
        }
        if (a == at) break;
    }
    // Added to the reading: where most places hold their black whole, a cut
    // place is not measured. A word that the line runs on into (a merged
    // cell's word below a column line's end) reaches out of the box, and its
    // stroke cut at the box edge was the thinnest place, columns off the
    // rule; so was the tail of an arc leaving the box. Where most places are
    // cut, the box is narrower than its rule (a thick rule's line box on a
    // skewed page) and the places are read as they are.
    // Nor are the places past the cut place nearest the end, when most whole
    // places lie inward of it. There the end lies past a crossing line (a
    // frame corner), and what runs on past the crossing is the tip of the
    // stroke the end trace stopped on, the thinnest place of all: a double
    // rule's end took its one stroke's row, a row off the pair's middle, and
    // the cells along that end came out 2-3 pixels off. Where most whole
    // places lie past it, the cut is a word at the inner end of the stretch
    // and they are the rule's.
    // Where most places are cut and the end lies past the cut place nearest
    // it (most places inward of that one), the places past it are not read
    // either: a thick rule's end past the frame line it crosses is the tip
    // of one row that the end trace stopped on, the thinnest place, and the
    // end kept that row, a row or two off the rule's middle.
    RulePlace chosen = cut && wholeInward + cut > wholeSince ? bestToCut : best;
    if (2 * cut < inked) chosen = wholeInward > wholeSince ? inwardOfCut : whole;
    if (4 * inked <= 3 * places) chosen = RulePlace();
    if (read) *read = chosen;
    return chosen.centre;
}

// The stretch inward of a line's end over which its rule's middle is read:
// six minimum arc sizes (three tenths of an inch), longer than the arc of any
// rounded corner the completion follows.
inline int RuleStretch(int minArc) { return 6 * minArc; }

// The rule's middle near an end as a mean, for carrying it along the line:
// over the stretch that RuleMiddleNearEnd read (from 'at' inward by 'size',
// not past 'other'), the places whole in the box with the span of the place
// it chose, r, and a middle within half a row of r's (the same rule, not an
// arc's tail beside it; within a row for `within` 2), give the mean of
// their middles and of their places along the line. One place of a thin rule gives its middle to a whole or
// half row only, up to half a row off the rule's (a rule of three pixels
// covers two labelling pixels or three as it drifts), and on a skewed page
// the places of the stretch drift across it. False when r is unread.
template <class Pixel>
bool MeanRuleMiddle(const RulePlace& r, int at, int size, int inward, int other, int c0, int c1, Pixel pixel,
                    double* middle, double* where, int within = 1) {
    if (r.centre < 0) return false;
    int a1 = at + inward * std::max(size, 4);
    if ((other - a1) * inward < 0) a1 = other;
    long sumTwice = 0, sumAt = 0, n = 0;
    for (int a = at;; a += inward) {
        int first = -1, last = -1;
        for (int c = c0; c <= c1; ++c)
            if (pixel(a, c)) {
                if (first < 0) first = c;
                last = c;
            }
        const bool whole = first >= 0 && !(first == c0 && pixel(a, c0 - 1)) && !(last == c1 && pixel(a, c1 + 1));
        if (whole && last - first + 1 == r.span && std::abs(first + last - r.twice) <= within)
            sumTwice += first + last, sumAt += a, ++n;
        if (a == a1) break;
    }
    if (!n) sumTwice = r.twice, sumAt = r.at, n = 1;
    *middle = static_cast<double>(sumTwice) / (2.0 * static_cast<double>(n));
    *where = static_cast<double>(sumAt) / static_cast<double>(n);
    return true;
}

// The rule's middle along a line as a straight fit: over the places from
// a to b (the two places read near its ends, m and om their middles), those
// whole in the box across (c0 to c1), no wider than `span`, with a middle
// within a row of the line through the two places, are fitted by least
// squares; *base and *slope give the middle at place 0 and its rise per
// place. False where fewer than half the places, or fewer than 20, are good.
template <class Pixel>
bool FitRuleMiddles(int a, double m, int b, double om, int span, int c0, int c1, Pixel pixel, double* base,
                    double* slope) {
    if (b == a) return false;
    const int lo = std::min(a, b), hi = std::max(a, b);
    const double rise = (om - m) / (b - a);
    double n = 0, sa = 0, sc = 0, saa = 0, sac = 0;
    for (int i = lo; i <= hi; ++i) {
        int first = -1, last = -1;
        for (int c = c0; c <= c1; ++c)
            if (pixel(i, c)) {
                if (first < 0) first = c;
                last = c;
            }
        if (first < 0 || last - first + 1 > span || (first == c0 && pixel(i, c0 - 1)) ||
            (last == c1 && pixel(i, c1 + 1)))
            continue;
        const double c = (first + last) / 2.0;
        if (std::fabs(c - (m + rise * (i - a))) > 1.0) continue;
        n += 1, sa += i, sc += c, saa += static_cast<double>(i) * i, sac += i * c;
    }
    const double det = n * saa - sa * sa;
    if (n < 20 || 2 * n < hi - lo + 1 || det <= 0) return false;
    *slope = (n * sac - sa * sc) / det;
    *base = (sc - *slope * sa) / n;
    return true;
}

// Whether an arc traced from an end of horizontal line `self` (from column
// `start` on row `y` to (xo, yo)) reaches another horizontal line lying
// beyond the line's own rows on the arc's side, over the arc's columns. A
// step added to the arc's acceptance, which asks only for the sideways and
// the along distances: a corner's arc joins its line to the crossing line
// and meets no rule running beside its line. The top of a word standing on
// its cell's bottom rule is a short line of its own; its traces ran down the
// word onto that rule and along it to the column lines, were accepted, and
// the word's top was taken on to both column lines, a rule across the cell
// that split it in two (and gave the table a corner size it has not).
bool ArcReachesAnotherRow(const YokoLine* yoko, int count, int self, int start, int y, int xo, int yo) {
    const YokoLine& line = yoko[self];
    const int c0 = std::min(start, xo), c1 = std::max(start, xo);
    for (int j = 0; j < count; ++j) {
        const YokoLine& o = yoko[j];
        if (j == self || o.deleted == -1 || o.kind == 3 || o.xe < c0 || o.xs > c1) continue;
        // The other line's rows at the arc's end column: its row there along
        // its slope, half its thickness and a row to each side, within its
        // box. A skewed rule's box spans the rule's rise as well, and the top
        // of a word standing on the rule lay inside it.
        int top = o.top, bottom = o.bottom;
        if (o.xe > o.xs) {
            const int x = std::clamp(xo, o.xs, o.xe);
            const int row = o.yStart + (o.yEnd - o.yStart) * (x - o.xs) / (o.xe - o.xs);
            const int half = o.meanThickness / 2 + 1;
            top = std::max(o.top, row - half), bottom = std::min(o.bottom, row + half);
        }
        if (yo > y ? top > line.bottom && top <= yo : bottom < line.top && bottom >= yo) return true;
    }
    return false;
}

// Whether an arc traced from an end of a vertical line (from row `start` in
// column `x` to (xo, yo)) runs through a horizontal line and out beyond it:
// a line within the arc's columns whose near edge lies between the start row
// and the end's, the end past it. A step added to the arc's acceptance,
// which asks only for the sideways and the along distances: a corner's arc
// ends on the line it turns into. A column line that ends on a row rule with
// a word standing on that rule beside it (a merged cell's) had its trace run
// up through the word, out of the rule, and that was accepted; from there a
// second trace crossed the merged cell to the frame, and the column line ran
// on through the merged cell, which came back as two.
bool ArcRunsThroughARow(const YokoLine* yoko, int count, int start, int x, int xo, int yo) {
    const int c0 = std::min(x, xo), c1 = std::max(x, xo);
    for (int j = 0; j < count; ++j) {
        const YokoLine& o = yoko[j];
        if (o.deleted == -1 || o.kind == 3 || o.xe < c0 || o.xs > c1) continue;
        if (yo < start ? o.top > yo && o.top <= start : o.bottom < yo && o.bottom >= start) return true;
    }
    return false;
}

// Whether the end of horizontal line `self` at column x, row y lies on a
// vertical line that runs on from that row by at least m rows towards dy: a
// crossing or a square corner, where the arc tracer climbs the crossing
// line's rule and no arc leaves the end. A step added to the arc's
// acceptance, which asks only for the sideways and the along distances:
// there the trace stays within the rule's width unless a word touches the
// rule beside it, and then it runs on along the word's strokes far enough to
// be accepted. A sub-table's lines end on its column lines, and the host
// cell's word crosses the left one: the false arcs moved the sub-table's
// line ends out towards the host's rule, where the merge joined them to the
// outer row rule beside the host (its cells came back off their rule), and
// bridged corner pieces split the host cell. A rounded corner's arc leaves
// its line where no vertical rule runs. The vertical line's column is taken
// at row y along its slope, half its width and a column to each side.
bool EndOnACrossingTate(const TateLine* tate, int count, int x, int y, int dy, int m) {
    for (int j = 0; j < count; ++j) {
        const TateLine& t = tate[j];
        if (t.deleted == -1) continue;
        if (dy > 0 ? !(t.top <= y && t.bottom >= y + m) : !(t.bottom >= y && t.top <= y - m)) continue;
        int left = t.left, right = t.right;
        if (t.bottom > t.top) {
            const int column = t.xTop + (t.xBottom - t.xTop) * (y - t.top) / (t.bottom - t.top);
            const int half = t.meanWidth / 2 + 1;
            left = std::max(t.left, column - half), right = std::min(t.right, column + half);
        }
        if (x >= left - 1 && x <= right + 1) return true;
    }
    return false;
}

// The vertical twin: the end of a vertical line at row y, column x lies on a
// horizontal line that runs on from that column by at least m columns
// towards dx (a sub-table's column line ending on its top or bottom line,
// with the host's word touching that line).
bool EndOnACrossingYoko(const YokoLine* yoko, int count, int x, int y, int dx, int m) {
    for (int j = 0; j < count; ++j) {
        const YokoLine& o = yoko[j];
        if (o.deleted == -1 || o.kind == 3) continue;
        if (dx > 0 ? !(o.xs <= x && o.xe >= x + m) : !(o.xe >= x && o.xs <= x - m)) continue;
        int top = o.top, bottom = o.bottom;
        if (o.xe > o.xs) {
            const int row = o.yStart + (o.yEnd - o.yStart) * (x - o.xs) / (o.xe - o.xs);
            const int half = o.meanThickness / 2 + 1;
            top = std::max(o.top, row - half), bottom = std::min(o.bottom, row + half);
        }
        if (y >= top - 1 && y <= bottom + 1) return true;
    }
    return false;
}

// Whether an arc traced from an end of vertical line `self` in column x,
// drifting dx, ends at (xo, yo) on a horizontal line that begins within the
// arc's columns (or the vertical line's own) and runs on from there, away
// from the vertical line, to another vertical line that meets it: the rule
// of the grid that the corner's arc turns into, whose end the arc joins to
// the line's end. Such an arc is a rounded corner whatever it passes on its
// way, and the two tests above are not asked of it: a word standing on the
// bottom rule of a rounded corner cell touches the arc, and the tops of its
// first letters are a short line of their own between the vertical line's
// end and the bottom rule, which the arc ran through and on which the
// line's end lay. The left frame line's bottom arc was refused, the line
// ended rows short of the bottom rule, no band closed the bottom row's
// first cell and that cell was not built (rounded 273, 441 and 644 in one call, 311 and 361
// through the OCR engine). A word's top meets no vertical line: the arc up
// from a column line under a merged cell through the word beside it ended
// on one, 70 columns long (merged 31 and 489 through the engine).
bool ArcEndsOnTheRowItTurnsInto(const YokoLine* yoko, int yokoCount, const TateLine* tate, int tateCount, int self,
                                int x, int xo, int yo, int dx) {
    // The rule may begin within the vertical line's own columns as well:
    // its end trace can follow the arc back to the line, and the bottom
    // rule of rounded 4595, 5093 and 2705 (300 dpi) began two columns left
    // of the arc's, its corner cell lost.
    const int c0 = dx > 0 ? std::min({x, xo, tate[self].left}) : std::min(x, xo);
    const int c1 = dx > 0 ? std::max(x, xo) : std::max({x, xo, tate[self].right});
    for (int j = 0; j < yokoCount; ++j) {
        const YokoLine& o = yoko[j];
        if (o.deleted == -1 || o.kind == 3) continue;
        const int nearEnd = dx > 0 ? o.xs : o.xe;
        if (nearEnd < c0 || nearEnd > c1) continue;
        int top = o.top, bottom = o.bottom;
        if (o.xe > o.xs) {
            const int row = o.yStart + (o.yEnd - o.yStart) * (xo - o.xs) / (o.xe - o.xs);
            const int half = o.meanThickness / 2 + 1;
            top = std::max(o.top, row - half), bottom = std::min(o.bottom, row + half);
        }
        if (yo < top - 1 || yo > bottom + 1) continue;
        for (int k = 0; k < tateCount; ++k) {
            const TateLine& t = tate[k];
            if (k == self || t.deleted == -1 || (dx > 0 ? t.left <= xo || t.left > o.xe : t.right >= xo || t.right < o.xs))
                continue;
            if (t.top <= o.bottom + 1 && t.bottom >= o.top - 1) return true;
        }
    }
    return false;
}

// An accepted arc of vertical line `self` (from column x, drifting dx) that
// ends at (xo, yo) on the row of a horizontal rule of the grid whose near
// end lies short of it, beyond the arc's end by 1 to `reach` columns: the
// end trace of the frame's bottom rule stopped at a word standing on it at
// a rounded corner (on 40596 its end row two rows up, on the letters'
// feet), and the rule's own arc try there found no arc, or one up a
// letter's stroke; the vertical line's arc ran on down to the rule past the
// word. The band walk found the bottom rule's reach short of the top
// rule's (which its arc had taken to the frame line) by more than its
// allowance, closed the frame at the row rule above, and the bottom row's
// corner cell was not built (rounded 39667, 41000 and 47043 at the
// bottom-left corner, 40596 at the bottom-right, through the engine).
// Where the rule's black runs on along its rows from the arc's end to the
// rule's end, the rule reaches to the vertical line's column, as its own
// accepted arc would have taken it; its rows are left as they are.
void JoinRuleToArcEnd(YokoLine* yoko, int yokoCount, const TateLine* tate, int tateCount, int self, int x, int xo,
                      int yo, int dx, int reach, const TraceImage& page) {
    for (int j = 0; j < yokoCount; ++j) {
        YokoLine& o = yoko[j];
        if (o.deleted == -1 || o.kind == 3 || o.xe <= o.xs) continue;
        const int nearEnd = dx > 0 ? o.xs : o.xe;
        const int gap = (nearEnd - xo) * dx;
        if (gap < 1 || gap > reach) continue;
        const int row = dx > 0 ? o.yStart : o.yEnd;
        const int half = o.meanThickness / 2 + 1;
        if (yo < std::max(o.top, row - half) - 1 || yo > std::min(o.bottom, row + half) + 1) continue;
        // The rule runs on, away from the arc, to another vertical line.
        bool grid = false;
        for (int k = 0; k < tateCount && !grid; ++k) {
            const TateLine& t = tate[k];
            if (k == self || t.deleted == -1 || (dx > 0 ? t.left <= xo || t.left > o.xe : t.right >= xo || t.right < o.xs))
                continue;
            grid = t.top <= o.bottom + 1 && t.bottom >= o.top - 1;
        }
        if (!grid) continue;
        int traced = xo, endRow = yo;
        trace_yoko(xo, nearEnd, yo, o.top, o.bottom, &traced, &endRow, dx, g_tablePage.gapTol2, page);
        if (traced != nearEnd) continue;
        if (dx > 0) {
            o.leftReach = std::min(o.leftReach, x);
            o.xs = std::min(o.xs, o.leftReach);
        } else {
            o.rightReach = std::max(o.rightReach, x);
            o.xe = std::max(o.xe, o.rightReach);
        }
        return;
    }
}

// A line's end rows (columns, for a vertical line) after the arc tries of
// both ends, a step the completion adds to the arc tries: the line-end
// traces step sideways where the rule turns into a rounded corner's arc and
// end on the arc, up to the height of the line's box away from the rule,
// whether or not an arc is accepted there, and nothing took the end's row
// again, so the frame lines ran from the arcs instead of along their rules.
// When the rule's middle just inward of an end lies two or more rows from
// the end's row, the end takes the rule's middle; one row is the skew's
// step over the stretch and is left alone. A hollow line (a double rule) has
// both strokes in its box and its traces ride on one of them, a row off the
// pair's middle, where a double rule lies: its ends take the middle from one
// row. a0 and a1 are the line's ends along it, c0 to c1 its box across, and
// across0 and across1 the ends' rows.
//
// The middle is read at a place up to a stretch inward of the end (ties go
// to the place farther from it), and on a skewed page it lies the skew's
// step over that distance off the end's: a double rule's ends, which take
// the middle from one row, came out a row off, and the cells along them 2-3
// pixels off. So when both ends are read, each end's middle is carried from
// its place to the end along the slope between the two places (the rule's
// own middle at both, not the traces' rows). An end that the reading at its
// place finds off (as before) or the carried middle finds off takes the
// carried middle. An end taken from one row off (a hollow rule's, or a
// rule's three rows thick) takes the carried middle rounded to the nearest
// half row and then down,
// as the middle of a span is (and as the corner preparation carries it);
// the nearest row put such an end a quarter of a row below the rows of
// every other line on average, half a page pixel at 200 and 300 dpi, and
// the sides of the cells along those rules 2.1 to 2.5 pixels off where the
// rule ran a row off at its end as well (double 123 at 300 dpi: 8 cells of
// 30; double 175: 11 of 50).
// Returns 1 when the first end took a middle read a stretch and more inward
// of it (see readPast below), 2 when the second end did, and 4 and 8 when
// the first or the second end moved further than its rule is thick (see
// movedFar); 0 when neither.
//
// inside0 and inside1 are where each end's rule is drawn from (the ends
// themselves, or just inside a crossing line the end runs past, see
// InsideStart): an end whose thinnest place lies beyond that is read
// again from there.
//
// arcEnds marks the ends that an accepted arc carried on along it (1 the
// first, 2 the second); see readOffArc below.
template <class Pixel>
int RuleEnds(int a0, int a1, int size, int c0, int c1, bool hollow, Pixel pixel, int32_t* across0,
             int32_t* across1, int inside0, int inside1, int arcEnds = 0) {
    RulePlace r0, r1;
    RuleMiddleNearEnd(a0, size, 1, a1, c0, c1, pixel, &r0);
    RuleMiddleNearEnd(a1, size, -1, a0, c0, c1, pixel, &r1);
    const int from0 = r0.centre >= 0 && r0.at < inside0 ? inside0 : a0;
    const int from1 = r1.centre >= 0 && r1.at > inside1 ? inside1 : a1;
    if (from0 != a0) RuleMiddleNearEnd(from0, size, 1, a1, c0, c1, pixel, &r0);
    if (from1 != a1) RuleMiddleNearEnd(from1, size, -1, a0, c0, c1, pixel, &r1);
    // A word standing on the rule over the whole stretch at one end (its
    // letters' feet on a double rule's upper stroke) widens every place
    // there: the thinnest read the rule with the word, more than two rows
    // wider than the other end's, and its middle lay rows off the rule's
    // (double 2090 at 200 dpi: a span of 10 rows against 3, the end 4 rows
    // high, the row rule's cells lost over three columns). Such an end is
    // read again a stretch further inward, and on, up to the line's middle,
    // at the first stretch whose thinnest place reads the rule as the other
    // end does; its middle is carried to the end, or the end keeps its row.
    // Not against an other end that reads a hollow rule under three rows:
    // that place holds one of its strokes only (a piece of the rule whose
    // box lies off it), and the wider end is the rule's.
    // The first stretch from `at` inward, up to the line's middle, whose
    // thinnest place reads the rule no wider than the other end's place `o`
    // (and two rows) gives r.
    const auto readFurtherIn = [&](RulePlace& r, const RulePlace& o, int at, int inward, int other) {
        const int half = (at + other) / 2;
        for (int from = at + inward * size; (half - from) * inward > 0; from += inward * size) {
            RulePlace p;
            RuleMiddleNearEnd(from, size, inward, half, c0, c1, pixel, &p);
            if (p.centre >= 0 && p.span <= o.span + 2) {
                r = p;
                return true;
            }
        }
        return false;
    };
    const auto readPast = [&](RulePlace& r, const RulePlace& o, int at, int inward, int other) {
        if (r.centre < 0 || o.centre < 0 || r.span <= o.span + 2 || (hollow && o.span < 3)) return false;
        return readFurtherIn(r, o, at, inward, other);
    };
    // A word standing on the rule over the whole stretch but for its first
    // least arc, where the end trace turned on to a corner's arc: there the
    // arc alone crosses the box, its place as thin as the rule's, and it was
    // the thinnest of the stretch, every place further in holding the word's
    // letters with the rule or cut by the box (rounded 47058 and 47574 at
    // 200 dpi: the bottom rule's left end read on the arc, 7 and 3 rows above
    // the rule, and carried along the rule against the page's skew; the
    // bottom row's cells 3 to 13 pixels high, three on each page). Such an
    // end is read further in, as a widened end is. Where a place past the
    // turn, whole in the box, reads a span within a row of the turn's, the
    // rule is read there and the end keeps its reading; but where the turn's
    // place is itself cut by the box (the letters run out of it, most places
    // cut, and the thinnest of all places was taken), the thinnest such whole
    // place is the rule's, ties farther from the end: the turn's place, the
    // arc's tail leaving the box, put the bottom rule's left end a row and
    // more above it (rounded 47757 at 300 dpi in grey, the engine's window:
    // the first two cells 2.2 and 3.5 pixels high).
    const int turn = size / 6;
    const auto onTurn = [&](RulePlace& r, const RulePlace& o, int at, int inward, int other) {
        if (r.centre < 0 || o.centre < 0 || (r.at - at) * inward >= turn || (hollow && o.span < 3)) return false;
        int a1 = at + inward * size;
        if ((other - a1) * inward < 0) a1 = other;
        const int rLast = r.centre + r.span / 2, rFirst = rLast - r.span + 1;
        const bool rCut = (rFirst == c0 && pixel(r.at, c0 - 1)) || (rLast == c1 && pixel(r.at, c1 + 1));
        RulePlace w;
        for (int a = at + inward * turn; (a1 - a) * inward >= 0; a += inward) {
            int first = -1, last = -1;
            for (int c = c0; c <= c1; ++c)
                if (pixel(a, c)) {
                    if (first < 0) first = c;
                    last = c;
                }
            if (first < 0 || (first == c0 && pixel(a, c0 - 1)) || (last == c1 && pixel(a, c1 + 1))) continue;
            if (last - first + 1 <= r.span + 1) {
                if (!rCut) return false;
                if (w.centre < 0 || last - first + 1 <= w.span) w.Take(first, last, a);
            }
        }
        if (w.centre >= 0) {
            r = w;
            return false;
        }
        return readFurtherIn(r, o, at, inward, other);
    };
    const bool wider0 = readPast(r0, r1, from0, 1, a1) || onTurn(r0, r1, from0, 1, a1);
    const bool wider1 = !wider0 && (readPast(r1, r0, from1, -1, a0) || onTurn(r1, r0, from1, -1, a0));
    // An end that an accepted arc carried on to the arc's end has its row
    // (column) from the arc, and its stretch holds the arc and the crossing
    // frame line, so that no place there reads the rule: the end kept the
    // arc's row, two labelling rows off the rule where the other end's place
    // read it (rounded 2492 at 200 dpi in the flow's window: the top rule's
    // left end and the side lines' ends at the arcs, the first column and
    // the top row 2.1 to 3 pixels off, 11 cells). Such an end is read a
    // stretch and more inward, as a widened end is, and its middle carried
    // to it; the end keeps its reach.
    const auto readOffArc = [&](RulePlace& r, const RulePlace& o, int at, int inward, int other) {
        if (r.centre >= 0 || o.centre < 0) return false;
        return readFurtherIn(r, o, at, inward, other);
    };
    const bool arc0 = !wider0 && !wider1 && (arcEnds & 1) && readOffArc(r0, r1, from0, 1, a1);
    const bool arc1 = !wider0 && !wider1 && !arc0 && (arcEnds & 2) && readOffArc(r1, r0, from1, -1, a0);
    const bool past0 = wider0 || arc0, past1 = wider1 || arc1;
    const int step = hollow ? 1 : 2;
    // Whether each end is off its rule as read at its place (not where that
    // place lies a stretch and more inward: there the skew's step is in it).
    const bool off0 = !past0 && r0.centre >= 0 && std::abs(r0.centre - *across0) >= step;
    const bool off1 = !past1 && r1.centre >= 0 && std::abs(r1.centre - *across1) >= step;
    // The slope is carried only from places at least as far apart as either
    // end lies from its place: each middle is read to half a pixel, and
    // between places closer than that the slope carries the half pixel to
    // more than half a pixel at an end. On a short line (a sub-table's
    // sides, some 115 labelling rows) the two places lay 31 rows apart and
    // 42 rows in from the ends, and a half-pixel difference between them
    // moved an end two columns off its rule: every column line of the
    // sub-table ran 3 columns across where its rule ran less than one, and
    // the cells of its bottom row came 2-3 pixels off. There the ends keep
    // the reading at their places.
    const int reach = std::max(std::abs(a0 - r0.at), std::abs(a1 - r1.at));
    bool carried = false;
    // The carried middles rounded to the nearest row, for the judgement.
    int near0 = r0.centre, near1 = r1.centre;
    // The carried middles as they are.
    double x0 = 0, x1 = 0;
    if (r0.centre >= 0 && r1.centre >= 0 && r1.at != r0.at && std::abs(r1.at - r0.at) >= reach) {
        carried = true;
        // A hollow rule's places all read its span alike, and the place
        // taken is the innermost of the stretch; on a skewed page its middle
        // is the rule's to within half a row only, as the rule steps across
        // the rows. At 300 dpi a double column line's top place lay two rows
        // past a step, its middle half a row off the rule's, and the carried
        // middle went down to the row below the rule's: the side of a cell
        // at that end 2.0 pixels off (double 4097, 4245, 6821 and eight more
        // pages, heavily skewed, through the engine). So a hollow rule's
        // middle at each place is the mean of the places of the stretch read
        // up to it that are whole and of its span, with middles within a row
        // of its own (the rule on both sides of a step), carried from their
        // mean place along the line. Not where a place was read past a word.
        double m0 = r0.twice / 2.0, w0 = r0.at, m1 = r1.twice / 2.0, w1 = r1.at;
        if (hollow) {
            double mm0 = m0, ww0 = w0, mm1 = m1, ww1 = w1;
            if (!past0) MeanRuleMiddle(r0, r0.at, std::abs(r0.at - from0), -1, from0, c0, c1, pixel, &mm0, &ww0, 2);
            if (!past1) MeanRuleMiddle(r1, r1.at, std::abs(r1.at - from1), 1, from1, c0, c1, pixel, &mm1, &ww1, 2);
            if ((ww1 - ww0) * (r1.at - r0.at) > 0) m0 = mm0, w0 = ww0, m1 = mm1, w1 = ww1;
        }
        const double slope = (m1 - m0) / (w1 - w0);
        x0 = m0 + slope * (a0 - w0), x1 = m1 + slope * (a1 - w1);
        near0 = static_cast<int>(std::ceil(x0 - 0.5));
        near1 = static_cast<int>(std::ceil(x1 - 0.5));
        r0.centre = static_cast<int>(std::floor(2.0 * x0 + 0.5)) >> 1;
        r1.centre = static_cast<int>(std::floor(2.0 * x1 + 0.5)) >> 1;
    }
    // On a rule four or more rows thick at either place (a place cut by the
    // line's box reads fewer), or three or more at both, the carried middle
    // takes the end from one row off: there the skew is in the carried
    // middle already, and an end a row off it is the trace riding the
    // rule's edge (a thick rule's end 2-3 pixels off at 300 dpi, and at 200
    // dpi, where a thick rule covers three labelling rows, 2.1 to 2.8: thick
    // 20, 186). Thinner rules keep the two rows: their middles fall between
    // rows (a thin rule at 300 dpi reads three rows at a place where it
    // steps, two at the next). Where one row is enough, the end takes the
    // row it is given whenever it differs from its own.
    const bool thick = std::max(r0.span, r1.span) >= 4 || std::min(r0.span, r1.span) >= 3;
    const int carriedStep = carried && thick ? 1 : step;
    // The span's rounding is for the ends of hollow rules and of rules
    // thinner than four rows. The other ends keep the nearest row: a thin
    // rule's end is taken from two rows off only, where a place that reads
    // the rule wider than it is (a word's stroke or a speck beside it) finds
    // the end off, and the span's rounding took the end a row further from
    // the rule (frameless 166: two cells); and on the 16-pixel rules of
    // thick tables at 300 dpi, whose places are mostly cut by the line's
    // box, it put the top-left cells' tops 2.0 to 2.2 pixels high (thick 93,
    // 131: five cells). That was measured, not traced further.
    if (carriedStep == 1 && (hollow || std::max(r0.span, r1.span) < 4)) {
        near0 = r0.centre, near1 = r1.centre;
    } else {
        r0.centre = near0, r1.centre = near1;
    }
    // Places less than twice as far apart as an end lies from its place
    // carry their half pixel to more than a quarter of a pixel there: a
    // short column line of a merged grid at 300 dpi (165 labelling rows, its
    // places 81 rows apart and 42 in from the ends) read a slope of two
    // columns between them where its rule leans one and a fifth, and its end
    // took the carried middle two columns (1.3 as carried) off its trace's
    // row: the cells along it 2.0 to 2.7 pixels off (merged 2617, 2801,
    // 3503). From such places an end moves two rows only where the carried
    // middle lies more than one and a half rows from the end's row as the
    // library reads its rows (a quarter row below it); a sub-table's side
    // whose places read its lean (2.2 rows off at its end) still moves.
    const bool close = carried && std::abs(r1.at - r0.at) < 2 * reach && carriedStep == 2;
    // From such places the carried middles may also stand off both ends'
    // rows the opposite ways, the carried line turned about the line's
    // middle against the end traces': a short column line below a merged
    // cell at 300 dpi (148 labelling rows, its places 64 apart) read a slope
    // of two columns between them where its rule leans 1.2, the carried
    // middle 1.56 columns right of the bottom end's row and 1.06 left of the
    // top's, and the bottom end moved two columns: the cells of the bottom
    // row beside it 2.1 to 2.2 pixels off (merged 4409, and 2303 the other
    // way), where the end traces' rows lean the places' way by two rows and
    // more (731 and 733): those rows lie on the rule, and the places' slope
    // is read too steep. Each place's middle is read to half a row either
    // way, which the slope carries to a turn of the line's length over the
    // places' distance between its ends, and each end's row to a quarter
    // row; a turn within that is the places' reading, not the rule's, and
    // moves neither end. End traces that read no lean, or a row's step (a
    // sub-table's side at 200 dpi, 84 rows, read straight down where its
    // rule leans three columns: nested 2138), move as before.
    const double off0At = x0 - (*across0 + 0.25), off1At = x1 - (*across1 + 0.25);
    const int lean = (*across1 - *across0) * (r1.twice > r0.twice ? 1 : r1.twice < r0.twice ? -1 : 0);
    // Places far enough apart to carry read such a turn as well: a short
    // column line below a merged cell at 300 dpi (209 labelling rows, its
    // places 125 apart and 42 in from its ends) read a slope of three
    // columns where its rule leans two, each place's middle half a row off
    // the rule's the opposite ways, and the carried middle stood 1.26
    // columns right of the top end's row and 0.76 left of the bottom's,
    // where the end traces' rows lie on the rule: the top end moved two
    // columns, the cell beside it 2.3 pixels off (merged 12743). There an
    // end moves two rows only where the carried middle lies more than one
    // and a half rows from its row, as from close places. The one-row rule
    // below is not held by the turn: on long lines the places' slope is
    // good, and a turn within their reading is an end trace's row a row off
    // (held there too, merged 4380, 5816, 7775 and three more lost cells).
    const bool turned = carried && carriedStep == 2 && lean >= 2 && off0At * off1At < 0 &&
                        std::fabs(off0At - off1At) <= std::abs(a1 - a0) / static_cast<double>(std::abs(r1.at - r0.at)) + 0.5;
    const auto farOff = [close, turned](int32_t across, double x) {
        const bool beyond = std::fabs(across + 0.25 - x) > 1.5;
        return close ? !turned && beyond : !turned || beyond;
    };
    const bool moved0 = off0 || ((carried || !past0) && r0.centre >= 0 && std::abs(near0 - *across0) >= carriedStep &&
                                 farOff(*across0, x0));
    const bool moved1 = off1 || ((carried || !past1) && r1.centre >= 0 && std::abs(near1 - *across1) >= carriedStep &&
                                 farOff(*across1, x1));
    const int before0 = *across0, before1 = *across1;
    if (moved0) *across0 = r0.centre;
    if (moved1) *across1 = r1.centre;
    // A line too short to carry a slope (its places closer together than
    // an end lies from its place; on a line shorter than both stretches both
    // lie at its middle) whose places read the rule alike.
    // Where both ends' traces give one row, that row is the line's at the
    // places as well, and more than a row from their middle (the library's
    // rows a quarter row below it) it is off the rule there, which no step
    // of the skew between a place and an end explains: a column line of the
    // bottom row at 300 dpi (83 labelling rows, both places at its middle)
    // was read 171.5 there and its ends' rows 170, the cells beside it 2.0
    // pixels off (merged 19811 in the flow's window). Both ends take the
    // places' row.
    if (!carried && !hollow && !moved0 && !moved1 && !past0 && !past1 && r0.centre >= 0 && r1.centre >= 0 &&
        r0.twice == r1.twice && r0.span == r1.span && r0.span < 3 && *across0 == *across1 &&
        std::fabs(*across0 + 0.25 - r0.twice / 2.0) > 1.0)
        *across0 = *across1 = r0.centre;
    const int readInward = (wider0 && moved0 ? 1 : 0) | (wider1 && moved1 ? 2 : 0);
    // An end moved further than the rule is thick (and three rows) had its
    // end trace off the rule: a word of large letters standing on a thin
    // row rule from the frame line on, whose letters' tops the rule's first
    // runs were, started the line on them, and the end trace stopped where
    // the letters' tops did, short of the frame line (rounded 7050 at 200
    // dpi: the rule's end moved ten rows down onto it, seven columns inside
    // the frame, and the first column's band found no rule spanning it, its
    // two cells one). Such an end is traced again from its new row as well
    // (4 for the first end, 8 for the second).
    const int far = std::max(3, std::max(r0.span, r1.span));
    const bool far0 = moved0 && !past0 && std::abs(*across0 - before0) > far;
    const bool far1 = moved1 && !past1 && std::abs(*across1 - before1) > far;
    const int movedFar = (far0 ? 4 : 0) | (far1 ? 8 : 0);
    // A thin rule's end one row off its carried middle. The two rows
    // above are for the skew's step between a place and its end, which the
    // carried middle holds already; one row off it the end's row stood, and
    // where the end trace ran a row off at the end (a thin row rule at a
    // frame line, on a skewed page) the line ran from its true middle at
    // one end to a row and more off it at the other, and the cells of the
    // last column or two came out 2.0 to 2.6 pixels low (rounded 554 at 200
    // dpi, 23 and 667 at 300). So where both ends are carried from places
    // that read the rule alike (spans within a row of each other: a place
    // widened by an arc, a word's stroke or a speck reads it wider, and
    // gives no slope to carry), an end whose row, read as every row of the
    // library is (a quarter row below it, the span's rounding down), lies
    // more than three quarters of a row from the carried middle takes that
    // middle rounded to the half row and down, which lies within half a row.
    // Each place's middle is read to a quarter row, and the slope carries
    // that to an end by the end's distance over the places' distance: the
    // places lie at least twice as far apart as either end from its place,
    // so that the carried middle stays within half a row of the rule. On a
    // shorter piece (a row rule of a merged cell, 77 columns between its
    // places and 42 from each end) the carried middle read no slope where
    // the rule drops half a row, and the piece's end took a row off it: the
    // document flow numbered that grid's rows anew and seven of its 20 cells
    // lost their numbers (merged 8 at 300 dpi, words in the cells). Column
    // lines take it alike: a thin inner column line's end at the frame rule
    // kept a column off its carried middle, and the cells beside it at that
    // row came out 2.1 to 2.4 pixels off (rounded 2803 and 2973 at 300 dpi,
    // 398 at 200).
    // The slope carries the places' quarter rows to an end by that end's
    // own distance from its place over the places' distance, so each end is
    // held to its own distance: held to the farther end's, the nearer end of
    // a short column line below a merged cell at 200 dpi (103 labelling
    // rows, its places 58 apart, 30 and 15 in from the ends) kept a row off
    // its carried middle, and the cell beside it came out 2.0 pixels off
    // (merged 5816).
    const int apart = std::abs(r1.at - r0.at);
    if (carried && !thick && std::abs(r0.span - r1.span) <= 1) {
        const auto span = [](double x) { return static_cast<int>(std::floor(2.0 * x + 0.5)) >> 1; };
        if (!moved0 && apart >= 2 * std::abs(a0 - r0.at) && std::fabs(*across0 + 0.25 - x0) > 0.75)
            *across0 = span(x0);
        if (!moved1 && apart >= 2 * std::abs(a1 - r1.at) && std::fabs(*across1 + 0.25 - x1) > 0.75)
            *across1 = span(x1);
    }
    return readInward | movedFar;
}

// The end trace of a line end whose row (column) RuleEnds took from a
// middle read a stretch and more inward: the end trace had started on the
// word's row, off the rule, and stopped where the word's strokes did, short
// of the frame line the rule runs into (double 2090: ten labelling columns
// short, inside the frame's double line, and the band of the first column
// found no rule spanning it, its two cells one). Traced again along the
// rule from the end's new row, the end goes on as far as the rule does; its
// row stays as RuleEnds gave it.
void RetraceYokoEnds(YokoLine& line, int ends, const TableBox& box, const TraceImage& page) {
    const int gap = g_tablePage.gapTol2;
    int x = 0, row = 0;
    if (ends & 1) {
        trace_yoko(line.leftReach, box.x1, line.yStart, line.top, line.bottom, &x, &row, -1, gap, page);
        line.leftReach = std::min(line.leftReach, x);
        line.xs = std::min(line.xs, line.leftReach);
    }
    if (ends & 2) {
        trace_yoko(line.rightReach, box.x2, line.yEnd, line.top, line.bottom, &x, &row, 1, gap, page);
        line.rightReach = std::max(line.rightReach, x);
        line.xe = std::max(line.xe, line.rightReach);
    }
}

void RetraceTateEnds(TateLine& line, int ends, const TableBox& box, const TraceImage& page) {
    const int gap = g_tablePage.gapTol2;
    int col = 0, row = 0;
    if (ends & 1) {
        trace_tate(line.left, line.right, line.xTop, line.topReach, box.y1, -1, &col, &row, gap, page);
        line.topReach = std::min(line.topReach, row);
        line.top = std::min(line.top, line.topReach);
    }
    if (ends & 2) {
        trace_tate(line.left, line.right, line.xBottom, line.bottomReach, box.y2, 1, &col, &row, gap, page);
        line.bottomReach = std::max(line.bottomReach, row);
        line.bottom = std::max(line.bottom, line.bottomReach);
    }
}

// Where a line's rule is drawn from at an end (RuleEnds). A line that runs
// on past a crossing line (the frame line of its table's side) by more
// than two columns and less than a stretch runs there on the strokes of a
// word standing across that line (a host cell's word over the end of a
// sub-table's middle row): no rule is drawn beyond the frame, and the
// thinnest place of the end's stretch was a letter's stroke there, rows off
// the rule (nested 2028 and 2568 in the engine's window, the row's end 3 to
// 7 pixels off at 200 dpi). Such an end's rule starts just inside the
// nearest crossing line it runs past, short of the line's middle; the end
// keeps its place, and where its thinnest place lay beyond that line its
// row is read from there and carried to it. A place within the frame is
// kept: read from the crossing line instead, a stretch still under the
// word's letters gave another place and a middle a row off (nested 2210).
// An end that lies at a crossing line (within two columns of its edges)
// is drawn from the end. cross(k, &lo, &hi) gives line k's first and last
// column along the line, false where line k does not cross it.
template <class Cross>
int InsideStart(int end, int other, int inward, int size, int count, Cross cross) {
    int nearest = -1;
    for (int k = 0; k < count; ++k) {
        int lo = 0, hi = 0;
        if (!cross(k, &lo, &hi)) continue;
        const int nearSide = inward > 0 ? lo : hi, farSide = inward > 0 ? hi : lo;
        if ((nearSide - end) * inward <= 2 && (end - farSide) * inward <= 2) return end;
        if ((nearSide - end) * inward <= 2 || (farSide - end) * inward >= size) continue;
        if (nearest < 0 || (farSide - nearest) * inward < 0) nearest = farSide;
    }
    if (nearest < 0 || 2 * (nearest + inward - end) * inward >= (other - end) * inward) return end;
    return nearest + inward;
}

}  // namespace

int tbl_complete_rounded_v(CmnWork* cmn, const TableBox& box, int* yokoRunCount, YokoRun* yokoRuns, int*, TateRun*,
                           int* yokoCount, YokoLine* yoko, int* tateCount, TateLine* tate, const TraceImage& page,
                           int largeList, bool checkRules) {
    const int l = cmn->completionOffset, m = cmn->minArc;
    ArcSums sums;
    for (int i = 0; i < *tateCount; ++i) {
        TateLine& line = tate[i];
        if (line.deleted == -1 || line.kind == 1) continue;
        int arcEnds = 0;
        for (const int ydir : {-1, 1}) {
            for (const int dx : {1, -1}) {
                int R = 0;
                round_end_window_tate(box, tate, i, &R, dx, ydir);
                const bool top = ydir < 0;
                const int start = top ? line.topReach + l : line.bottomReach - l;
                const int limit = top ? line.topReach - R : line.bottomReach + R;
                const int x = top ? line.xTop : line.xBottom;
                int xo = x, yo = start;
                trace_round_tate(page, start, limit, x, x - R, x + R, dx, ydir, &xo, &yo, 1);
                const int side = std::abs(xo - x), rise = top ? start - yo : yo - start;
                if (side < m || rise < m) continue;
                // Added to the arc's acceptance: see ArcRunsThroughARow and
                // EndOnACrossingYoko, neither asked of an arc that ends on the
                // rule it turns into (ArcEndsOnTheRowItTurnsInto).
                const bool turns =
                    checkRules && ArcEndsOnTheRowItTurnsInto(yoko, *yokoCount, tate, *tateCount, i, x, xo, yo, dx);
                if (checkRules && !turns && ArcRunsThroughARow(yoko, *yokoCount, start, x, xo, yo)) continue;
                if (checkRules && !turns &&
                    EndOnACrossingYoko(yoko, *yokoCount, x, top ? line.topReach : line.bottomReach, dx, m))
                    continue;
                sums.side += side;
                sums.thickness += line.meanWidth;
                ++sums.accepted;
                line.roundEnd = 1;
                arcEnds |= top ? 1 : 2;
                record_tate_round_end(cmn, &line, top ? line.left : line.right, xo, yo, dx, ydir);
                if (checkRules && !turns)
                    JoinRuleToArcEnd(yoko, *yokoCount, tate, *tateCount, i, x, xo, yo, dx, RuleStretch(m), page);
            }
        }
        const auto rows = [&](int k, int* lo, int* hi) {
            const YokoLine& o = yoko[k];
            if (o.deleted == -1 || o.kind == 3 || o.xs > line.right + 1 || o.xe < line.left - 1) return false;
            *lo = o.top, *hi = o.bottom;
            return true;
        };
        const int stretch = RuleStretch(m);
        const int inward =
            RuleEnds(line.top, line.bottom, stretch, line.left, line.right, line.kind == 2 || line.hollow == 2,
                     [&](int y, int x) { return PagePixel(page, x, y); }, &line.xTop, &line.xBottom,
                     InsideStart(line.top, line.bottom, 1, stretch, *yokoCount, rows),
                     InsideStart(line.bottom, line.top, -1, stretch, *yokoCount, rows), arcEnds);
        // An end moved far is traced again only on a line where no arc was
        // accepted: a rounded frame line's end trace that followed the arc
        // is moved as far, back onto its rule, and its reach stays where
        // the arc tries left it.
        const int again = (inward & 3) | (line.roundEnd ? 0 : inward >> 2);
        if (again) RetraceTateEnds(line, again, box, page);
    }
    // A list too full for a bridge ends the bridging but not the corner
    // size learned from the arcs; the code goes to the caller.
    const int bridged = bridge_round_pieces_yoko(yokoRuns, yokoRunCount, yoko, yokoCount, 2, page, cmn, largeList);
    if (!sums.accepted) {
        cmn->rounded = 0;
        return bridged;
    }
    const int n = sums.accepted;
    const int s1 = sums.side / n;
    int t = sums.thickness / n;
    if (t >= g_tableMode.completionLimit) t = 10 / n;
    cmn->cornerSize = (3 * t + cmn->cornerSize + s1) / 2;
    cmn->rounded = 1;
    return bridged;
}

int tbl_complete_rounded_h(CmnWork* cmn, const TableBox& box, int*, YokoRun*, int* tateRunCount, TateRun* tateRuns,
                           int* yokoCount, YokoLine* yoko, int* tateCount, TateLine* tate, const TraceImage& page,
                           int largeList, bool checkRules) {
    const int l = cmn->completionOffset, m = cmn->minArc;
    ArcSums sums;
    for (int i = 0; i < *yokoCount; ++i) {
        YokoLine& line = yoko[i];
        if (line.deleted == -1 || line.kind == 1) continue;
        int arcEnds = 0;
        for (const int xdir : {-1, 1}) {
            for (const int dy : {1, -1}) {
                int R = 0;
                round_end_window_yoko(box, yoko, i, &R, xdir, dy);
                const bool left = xdir < 0;
                const int start = left ? line.leftReach + l : line.rightReach - l;
                const int limit = left ? line.leftReach - R : line.rightReach + R;
                const int y = left ? line.yStart : line.yEnd;
                int xo = start, yo = y;
                trace_round_yoko(page, start, limit, y, y - R, y + R, dy, xdir, &yo, &xo, 1);
                const int side = std::abs(yo - y), along = left ? start - xo : xo - start;
                if (side < m || along < m) continue;
                // Added to the arc's acceptance: see ArcReachesAnotherRow.
                if (checkRules && ArcReachesAnotherRow(yoko, *yokoCount, i, start, y, xo, yo)) continue;
                // Added to the arc's acceptance: see EndOnACrossingTate.
                if (checkRules && EndOnACrossingTate(tate, *tateCount, left ? line.leftReach : line.rightReach, y, dy, m))
                    continue;
                sums.side += side;
                sums.thickness += line.meanThickness;
                ++sums.accepted;
                line.roundEnd = 1;
                arcEnds |= left ? 1 : 2;
                record_yoko_round_end(cmn, &line, left ? line.top : line.bottom, xo, yo, xdir, dy);
            }
        }
        const auto columns = [&](int k, int* lo, int* hi) {
            const TateLine& o = tate[k];
            if (o.deleted == -1 || o.kind == 3 || o.top > line.bottom + 1 || o.bottom < line.top - 1) return false;
            *lo = o.left, *hi = o.right;
            return true;
        };
        const int stretch = RuleStretch(m);
        const int inward =
            RuleEnds(line.xs, line.xe, stretch, line.top, line.bottom, line.kind == 2 || line.hollow == 2,
                     [&](int x, int y) { return PagePixel(page, x, y); }, &line.yStart, &line.yEnd,
                     InsideStart(line.xs, line.xe, 1, stretch, *tateCount, columns),
                     InsideStart(line.xe, line.xs, -1, stretch, *tateCount, columns), arcEnds);
        const int again = (inward & 3) | (line.roundEnd ? 0 : inward >> 2);
        if (again) RetraceYokoEnds(line, again, box, page);
    }
    // A list too full for a bridge ends the bridging but not the corner
    // size learned from the arcs; the code goes to the caller.
    const int bridged = bridge_round_pieces_tate(tateRuns, tateRunCount, tate, tateCount, 2, page, cmn, largeList);
    if (!sums.accepted) {
        cmn->rounded = 0;
        return bridged;
    }
    const int n = sums.accepted;
    const int s1 = sums.side / n;
    int t = sums.thickness / n;
    if (t >= g_tableMode.completionLimit) t = 10 / n;
    cmn->cornerSize = s1 + 3 * t;
    cmn->rounded = 1;
    return bridged;
}

int tbl_snap_hollow_h(int count, YokoLine* lines, int cellCount, const CellWork* cells, int a, const uint8_t* page,
                      int pageWidth) {
    const int f = g_tablePage.stretch, high = a * f * 90 / 100, low = a * f * 30 / 100;
    for (int i = 0; i < count; ++i) {
        YokoLine& line = lines[i];
        if (line.kind != 2) continue;
        for (int c = 0; c < cellCount; ++c) {
            const CellWork& cell = cells[c];
            if (line.xs > cell.x1 || line.xe < cell.x0 || line.top > cell.y1 || line.bottom < cell.y0) continue;
            if (!(line.bottom >= cell.innerBottom || line.top <= cell.innerTop)) continue;
            if (line.xs >= cell.x0 && line.xs <= cell.x1) {
                if (cell.innerLeft >= line.xs - 10) {
                    line.xs = cell.x0;
                } else if (line.xs >= cell.innerLeft && line.xs <= cell.innerRight && line.xs - cell.innerLeft < a / 2 &&
                           tbl_hollow_profile(f * (cell.innerLeft + 10), f * line.top, f * (cell.innerLeft + a + 10),
                                              f * line.bottom, high, low, page, pageWidth) == 2) {
                    line.xs = cell.x0;
                }
            }
            if (line.xe >= cell.x0 && line.xe <= cell.x1) {
                if (line.xe >= cell.innerRight - 10) {
                    line.xe = cell.x1;
                } else if (cell.innerRight - line.xe < a / 2 && line.xe >= cell.innerLeft && line.xe <= cell.innerRight &&
                           tbl_hollow_profile(f * (cell.innerRight - a - 10), f * line.top, f * (cell.innerRight - 10),
                                              f * line.bottom, high, low, page, pageWidth) == 2) {
                    line.xe = cell.x1;
                }
            }
        }
        if (line.xe - line.xs + 1 < a) line.kind = 0;
    }
    return 0;
}

int tbl_snap_hollow_v(int count, TateLine* lines, int cellCount, const CellWork* cells, int a, const uint8_t* page,
                      int pageWidth) {
    const int f = g_tablePage.stretch, high = a * f * 90 / 100, low = a * f * 30 / 100;
    for (int i = 0; i < count; ++i) {
        TateLine& line = lines[i];
        if (line.kind != 2) continue;
        for (int c = 0; c < cellCount; ++c) {
            const CellWork& cell = cells[c];
            if (line.top > cell.y1 || line.bottom < cell.y0 || line.left > cell.x1 || line.right < cell.x0) continue;
            if (!(line.right >= cell.innerRight || line.left <= cell.innerLeft)) continue;
            if (line.top >= cell.y0 && line.top <= cell.y1) {
                if (cell.innerTop >= line.top - 10) {
                    line.top = cell.y0;
                } else if (line.top >= cell.innerTop && line.top <= cell.innerBottom && line.top - cell.innerTop < a / 2 &&
                           tbl_hollow_profile_v(f * line.left, f * (cell.innerTop + 10), f * line.right,
                                                f * (cell.innerTop + a + 10), high, low, page, pageWidth) == 2) {
                    line.top = cell.y0;
                }
            }
            if (line.bottom >= cell.y0 && line.bottom <= cell.y1) {
                if (line.bottom >= cell.innerBottom - 10) {
                    line.bottom = cell.y1;
                } else if (cell.innerBottom - line.bottom < a / 2 && line.bottom >= cell.innerTop &&
                           line.bottom <= cell.innerBottom &&
                           tbl_hollow_profile_v(f * line.left, f * (cell.innerBottom - a - 10), f * line.right,
                                                f * (cell.innerBottom - 10), high, low, page, pageWidth) == 2) {
                    line.bottom = cell.y1;
                }
            }
        }
        if (line.bottom - line.top + 1 < a) line.kind = 0;
    }
    return 0;
}

namespace {

void Mark(int32_t& kind) {
    if (kind >= 0 && kind <= 2) kind += 8;
}
void Unmark(int32_t& kind) {
    if (kind >= 8 && kind <= 10) kind -= 8;
}

// The pull-back of one rounded frame's four lines, A and B its top and
// bottom, C and D its left and right (tbl_prepare_corners).
void PullBackRoundFrame(const CmnWork* cmn, YokoLine& A, YokoLine& B, TateLine& C, TateLine& D,
                        const TraceImage* page) {
    const int w = cmn->cornerSize;
    // Added to the pull-back: an end that reached into a rounded corner
    // was traced from the rule onto the arc, so its row (column) is the
    // arc's, up to the height of the line's box away from the rule, and
    // the pull-back alone moved it only along the line. Pulled back by
    // the corner size it lies on the straight rule again, and takes the
    // rule's middle there.
    // The middle is read at the thinnest place up to the corner size
    // inward of the end (ties farther from it), and on a skewed page that
    // place's middle lies the skew's step over that distance off the
    // end's: a frame line's end came out a column off its rule, and the
    // corner cell's side 2.1-2.2 pixels off at 300 dpi. So the middle is
    // read near both ends of the line (MeanRuleMiddle) and carried from
    // its place to the end along the slope between the two, as the
    // rounded-corner completion's end check carries it (with the other
    // end unread, along the slope of the line's given ends). The carried
    // middle goes to the nearest half row and that is rounded down, as
    // the middle of a span is.
    // The middle at `end` of the rule through two places' middles m and om
    // (at a and oa along it).
    const auto along = [](double m, double a, double om, double oa, int end) {
        return m + (om - m) / (oa - a) * (end - a);
    };
    // With the other end unread (or read at the same place), the
    // place's middle is carried along the slope of the line's given ends
    // (`given`). Taken as it stood, the middle read up to the corner size
    // inward of the end was the skew's step over that distance off the
    // end's: on a page skewed a degree at 300 dpi the left frame line's
    // top end, read 47.5 at 23.5 rows below it, kept column 47 where the
    // rule lies at 47.9 there (its bottom end unread: the rule ran out of
    // the line's box at most places of that stretch), and the first
    // column's top three cells came out 2.2 pixels left.
    const auto carried = [&](double m, double a, bool other, double om, double oa, int end, double given) {
        const double x = other && oa != a ? along(m, a, om, oa, end) : m + given * (end - a);
        return static_cast<int>(std::floor(2.0 * x + 0.5)) >> 1;
    };
    const auto ends = [&](int a0, int a1, int c0, int c1, auto pixel, bool first, bool second, int32_t* across0,
                          int32_t* across1, int inside) {
        if (!page || (!first && !second)) return;
        RulePlace r0, r1;
        RuleMiddleNearEnd(a0, w, 1, a1, c0, c1, pixel, &r0);
        RuleMiddleNearEnd(a1, w, -1, a0, c0, c1, pixel, &r1);
        // A place whose black fills the line's box across is no reading
        // of the rule: where the corner size learned from the arcs is
        // smaller than the drawn corner, the end pulled back still lies
        // on the arc, and every place up to the corner size inward of it
        // holds the arc across the whole box. Its middle was the box's,
        // and the frame line's end took it, 2 to 4 pixels off the rule
        // (rounded 282 and 450 at 200 dpi: the left frame line's ends
        // two columns apart came out on one column, four cells lost on
        // each). That end keeps the row the completion's end check gave it.
        if (r0.span >= c1 - c0 + 1) r0 = RulePlace();
        if (r1.span >= c1 - c0 + 1) r1 = RulePlace();
        // Nor is a place more than two rows wider than the other end's
        // (a deviation, added to the pull-back's reading): a word's
        // letters beside the end widen every place up to the corner size
        // inward of it. Letters beside a left frame line, inside its box
        // (a skewed line's box is columns wider than its rule), with bars
        // running out of the box, made the places between the bars the
        // reading, the rule and a letter's stem together, and the end
        // took their middle, 2 to 3 columns off the rule (rounded 3132,
        // 2296, 3712, 3978 at 200 dpi: the first column's left sides 2.1
        // to 6 pixels off); a word standing on the bottom rule at the
        // corner raised the rule's end by half the word's strokes (rounded
        // 2286, 2334 at 200 dpi, 3987 at 300: the bottom row 2.5 to 7
        // pixels high). That end keeps the row the end check gave it. Two
        // rows are the skew's: a thin rule read across a steep skew spans
        // three rows where it steps, one at the other end (rounded 3146).
        if (r0.centre >= 0 && r1.centre >= 0) {
            if (r0.span > r1.span + 2) r0 = RulePlace();
            else if (r1.span > r0.span + 2) r1 = RulePlace();
        }
        double m0 = 0, p0 = 0, m1 = 0, p1 = 0;
        const bool read0 = MeanRuleMiddle(r0, a0, w, 1, a1, c0, c1, pixel, &m0, &p0);
        const bool read1 = MeanRuleMiddle(r1, a1, w, -1, a0, c0, c1, pixel, &m1, &p1);
        const int from0 = first ? a0 - w : a0, from1 = second ? a1 + w : a1;
        const double slope = from1 != from0 ? static_cast<double>(*across1 - *across0) / (from1 - from0) : 0.0;
        // A corner size shorter than the drawn arc leaves the pulled-back
        // end on the arc's first turn: the places up to the corner size
        // inward of it hold the rule bent toward the frame's inside, the
        // way the corner turns, its inner edge a row inward of where it
        // runs just inward of the stretch, and the end took that middle
        // (rounded 6762, 2078 and 5212 at 200 dpi: a side line read one
        // column wide there, a column right of its run further in; 6122
        // and 2226 alike, or two columns wide there against one; the
        // corner cell's side 2.0 to 2.6 pixels off). A word standing on
        // the bottom rule beside the corner widens the places inward of
        // the turn, and the thinnest place of the stretch was the turn's
        // (rounded 5035 and 5785 at 300 dpi, 7532 at 200: the bottom row's
        // first cell 2.1 to 2.2 pixels high). So the stretch after it is
        // read as well, short of the line's middle, and where its place
        // reads the rule no wider and its inner edge, carried along the
        // given rows' slope, lies a row or more outward of the first
        // place's, the end's middle is that one. Less is a skewed rule's
        // step that its slope holds in part: on skewed pages at 300 dpi
        // (rounded 5001, 5559, 6705, 7999) the two places read the rule
        // two columns wide a column apart, a tenth to four tenths of
        // that column the slope's over their distance, and the far one
        // taken put a corner cell's side 2.0 to 2.1 pixels off.
        // At 200 dpi a frame line of two pixels covers one labelling
        // column or two as it drifts, and the arc's first turn shows on
        // its outer edge first: the first place reads the rule one
        // column wide, its outer column left where the turn begins, and
        // the end kept it, a column inside the rule read two columns wide
        // a stretch further in (rounded 9056, 12616, 25500 and 27196: the
        // left frame line's bottom end, the bottom-left cell's left side
        // 2.0 to 2.1 pixels in). So a place a column wider further in is
        // the end's middle where the first place's outer edge lies a row
        // or more inward of the far place's, carried along the slope,
        // its inner edge no more than half a row outward, and the slope
        // carries the rule toward the end outward or not at all: a skewed
        // rule's own step toward the end runs inward.
        const auto pastTurn = [&](int at, int inward, int other, RulePlace& r, double& m, double& p) {
            const int from = at + inward * w;
            if (r.centre < 0 || 2 * (from + inward * w - at) * inward >= (other - at) * inward) return;
            RulePlace f;
            double fm = 0, fp = 0;
            RuleMiddleNearEnd(from, w, inward, other, c0, c1, pixel, &f);
            if (f.centre < 0 || f.span > r.span + 1 ||
                !MeanRuleMiddle(f, from, w, inward, other, c0, c1, pixel, &fm, &fp))
                return;
            const double drift = slope * (p - fp);
            const double step = (m - fm + inside * (r.span - f.span) / 2.0 - drift) * inside;
            if (f.span > r.span) {
                const double outer = (m - fm - inside * (r.span - f.span) / 2.0 - drift) * inside;
                if (outer >= 1.0 && step > -0.5 && drift * inside <= 0.0) r = f, m = fm, p = fp;
            } else if (step >= 1.0) {
                r = f, m = fm, p = fp;
            }
        };
        if (first && read0) pastTurn(a0, 1, a1, r0, m0, p0);
        if (second && read1) pastTurn(a1, -1, a0, r1, m1, p1);
        // Nor, where the corner size is below the least arc size, is a
        // middle that moves the end toward the frame's inside, the way
        // its corners turn. Such a size is no traced arc's but the
        // corner tests' mean, one of them taken at a margin of a pixel
        // (a size of 1): the end pulled back by it still lies on the arc,
        // the thinnest place up to it is the arc alone, a row or two
        // inside the rule, and the end check's row, on the rule, gave way
        // to it. The frame's top rule came out 2 to 4 pixels low at its
        // ends and its side lines 3 to 4 pixels inside (rounded 4762,
        // 5120, 7874, 3764 at 200 dpi: the top row and the last column,
        // 6 to 14 cells each). A larger corner size leaves the end off
        // the arc, and its middle carried along a skewed rule may lie a
        // row inside the end check's.
        const bool shortCorner = w < cmn->minArc;
        // Nor, at any corner size, is a middle more than a row inward of
        // the row the line's own ends give the end pulled back (the
        // given rows' slope over the pull-back) read at a place wider
        // than the other end's: a corner size smaller than the drawn arc
        // leaves the end on the arc, and the thinnest place up to it is
        // the arc, which a place across the line meets at a slant and
        // reads wider than the rule, two rows inside it; the end took
        // that middle (rounded 6006 at 200 dpi: the bottom rule's left
        // end, the bottom row's first two cells 3 pixels high). A middle
        // carried along a skewed rule lies a row inside at most, and one
        // read as wide as the other end's reads the rule where the end's
        // given row may be off (rounded 2447: the right frame line's top
        // end, two columns out, put right there). Nor, at any width, is
        // a middle more than two rows inward of it: a word standing on
        // the bottom rule over the corner stretch and the one after it
        // leaves the arc's turn the thinnest place, as wide as the other
        // end's, and the bottom rule's left end rose three rows from the
        // end check's row (rounded 13236 at 200 dpi: the bottom row's
        // first two cells 2.3 and 3.9 pixels high). An end traced onto
        // the arc lies inward of its rule and moves outward, which this
        // leaves alone.
        const auto keeps = [&](int middle, int given, double expected, const RulePlace& r, const RulePlace& o) {
            return (shortCorner && (middle - given) * inside > 0) ||
                   ((middle - expected) * inside > 1.0 && o.centre >= 0 && r.span > o.span) ||
                   (middle - expected) * inside > 2.0;
        };
        const double expected0 = *across0 + slope * (a0 - from0), expected1 = *across1 + slope * (a1 - from1);
        // Nor is a middle that moves the end a row outward of the end
        // check's row where, carried as it is, it lies within a tenth of
        // a row of the bound between the two rows (each row's middle a
        // quarter row below it, the bound half a row from each): the
        // reading cannot tell them apart there and the end keeps its
        // row. Each place's middle is the mean of the places of one step
        // of the rule in its stretch (those of its span and middle), and
        // where the stretch is shorter than a step, on a page skewed a
        // little, that mean is the stretch's and lies up to half a step
        // off the step's; carried along the slope it came out up to a
        // quarter row off the rule at the end, and the rounding took
        // the row outside the end check's, the rule's (rounded 2159,
        // 2447, 4117, 5665, 8725, 16201, 16673 and 18589 at 300 dpi: the
        // left frame line's top or bottom end carried to 0.70 to 0.75
        // past a row, a corner cell's side 2.0 pixels out). With the
        // other end unread, the place's middle is carried along the given
        // rows' slope for this (rounded 9585: 0.82 past the row of the
        // place's own middle, the end check's row the next). An end that
        // such a middle moves inward takes it: kept there, a side line's
        // end stayed a row outside its rule (rounded 3919 and 4317, at
        // 0.65 and 0.84 past a row). Where it moves the end two or three
        // rows outward, the end check's row is off as well (traced onto
        // the arc, inward of the rule), and of the two rows at the bound
        // the end takes the one toward it: taking the outer one put the
        // left frame line's top or bottom end a row outside its rule
        // (rounded 21467, 21763, 22137, 30283, 33209, 36175 and 39319 at
        // 300 dpi: carried to 0.66 to 0.74 past a row, the end check's
        // row two or three inward, a corner cell's left side 2.0 to 2.1
        // pixels out). An end check's row four rows or more off tells
        // nothing of the side (rounded 7473 at 300 dpi: the right frame
        // line's bottom end five columns in, the middle's row the rule's).
        const auto atBound = [&](int v, int given, double m, double a, bool other, double om, double oa, int end) {
            if ((given - v) * inside < 1 || (given - v) * inside > 3) return v;
            const double x = other && oa != a ? along(m, a, om, oa, end) : m + slope * (end - a);
            return std::fabs(x - (std::min(v, v + inside) + 0.75)) < 0.1 ? v + inside : v;
        };
        // On a skewed page a thin rule steps a row every so many places,
        // and each place's mean middle is that of the one step it lies
        // on, up to half a row off the rule's; the slope between the two
        // places carries that on to the ends: the right frame line of a
        // grid skewed 0.63 degree at 300 dpi read 767.5 and 770.5 at its
        // places, where the fit of its middles between them gives 767.15
        // and 770.88, and its bottom end was carried to 770.7 and rounded
        // down to 770, a column inside the rule (rounded 43263: the
        // bottom-right cell's right side 2.1 pixels in). Where the two
        // places' middles lie two rows apart and more, the rule steps
        // twice between them at least, and the middles of the places
        // between them, fitted along the line, give both places' middles.
        // Over fewer steps the fit follows the one step, steeper than the
        // rule, and overshoots at the ends (a page skewed 0.03 degree,
        // rounded 3373: a frame line's end a column off, two cells lost);
        // there the places' own means are kept.
        double fitBase = 0, fitSlope = 0;
        if (read0 && read1 && std::max(r0.span, r1.span) <= 3 && std::fabs(m1 - m0) >= 2.0 &&
            FitRuleMiddles(static_cast<int>(std::lround(p0)), m0, static_cast<int>(std::lround(p1)), m1,
                           std::max(r0.span, r1.span) + 1, c0, c1, pixel, &fitBase, &fitSlope))
            m0 = fitBase + fitSlope * p0, m1 = fitBase + fitSlope * p1;
        if (first && read0) {
            const int v = carried(m0, p0, read1, m1, p1, a0, slope);
            if (!keeps(v, *across0, expected0, r0, r1)) *across0 = atBound(v, *across0, m0, p0, read1, m1, p1, a0);
        }
        if (second && read1) {
            const int v = carried(m1, p1, read0, m0, p0, a1, slope);
            if (!keeps(v, *across1, expected1, r1, r0)) *across1 = atBound(v, *across1, m1, p1, read0, m0, p0, a1);
        }
    };
    // Not for a dotted rule: it is broken where its ends meet the
    // other rules (the crossing dot is the other rule's), so the black
    // near an end is the crossing rule's dot or a word, not the rule;
    // its ends keep the rows of the fit through its dots.
    const auto dotted = [](int kind) { return kind == 1 || kind == 9; };
    const auto tateEnds = [&](TateLine* V, bool top, bool bottom) {
        if (dotted(V->kind)) return;
        ends(V->top, V->bottom, V->left, V->right, [&](int y, int xx) { return PagePixel(*page, xx, y); }, top,
             bottom, &V->xTop, &V->xBottom, V == &C ? 1 : -1);
    };
    const auto yokoEnds = [&](YokoLine* H, bool start, bool end) {
        if (dotted(H->kind)) return;
        ends(H->xs, H->xe, H->top, H->bottom, [&](int x, int yy) { return PagePixel(*page, x, yy); }, start, end,
             &H->yStart, &H->yEnd, H == &A ? 1 : -1);
    };
    // A side line with no rule under it (the border a frameless table
    // is closed with at its rows' ends) has no arc to be pulled back
    // from. A word standing on the end of the first or last row rule
    // cuts that rule's line short of the border, the corner reads as
    // rounded, and the border's end was pulled back by the corner size
    // with its column kept: its slope changed by that much over the
    // table, and the side of the cells at that end lay 2 pixels and more
    // off on a skewed page. The line is read every second row over its
    // box and a column either side; a dotted line is taken as drawn.
    const auto drawn = [&](const TateLine& V) {
        if (!page || dotted(V.kind) || V.bottom <= V.top) return true;
        int ink = 0, places = 0;
        for (int y = V.top; y <= V.bottom; y += 2, ++places)
            for (int x = V.left - 1; x <= V.right + 1; ++x)
                if (PagePixel(*page, x, y)) {
                    ++ink;
                    break;
                }
        return 4 * ink >= places;
    };
    for (TateLine* V : {&C, &D}) {
        if (!drawn(*V)) continue;
        const bool top = V->top >= A.top, bottom = B.bottom >= V->bottom;
        if (top) V->top += w;
        if (bottom) V->bottom -= w;
        tateEnds(V, top, bottom);
    }
    for (YokoLine* H : {&A, &B}) {
        const bool start = H->xs >= C.left, end = D.right >= H->xe;
        if (start) H->xs += w;
        if (end) H->xe -= w;
        yokoEnds(H, start, end);
    }
}

}  // namespace

int tbl_prepare_corners(CmnWork* cmn, TateLine* tate, YokoLine* yoko, const TraceImage* page) {
    HyouFrame* e = cmn->frames;
    const int n = e ? cmn->frameCount : 0;
    auto usable = [&](const HyouFrame& f) {
        return f.kind != 1 && f.top >= 0 && f.bottom >= 0 && f.left >= 0 && f.right >= 0;
    };
    if (g_tableMode.markCorners)
        for (int j = 0; j < n; ++j) {
            if (!usable(e[j])) continue;
            Mark(yoko[e[j].top].kind);
            Mark(yoko[e[j].bottom].kind);
            Mark(tate[e[j].left].kind);
            Mark(tate[e[j].right].kind);
        }
    for (int j = 0; j < n; ++j) {
        if (!usable(e[j])) continue;
        for (int k = 0; k < n; ++k) {
            if (k == j || !usable(e[k])) continue;
            const YokoLine &A = yoko[e[k].top], &B = yoko[e[k].bottom];
            const TateLine &C = tate[e[k].left], &D = tate[e[k].right];
            for (const int v : {e[j].left, e[j].right}) {
                TateLine& V = tate[v];
                if (V.left >= C.right && D.left >= V.right && V.bottom >= B.top && A.bottom >= V.top) Unmark(V.kind);
            }
            for (const int h : {e[j].top, e[j].bottom}) {
                YokoLine& H = yoko[h];
                if (H.top >= A.bottom && B.top >= H.bottom && H.xe >= D.left && C.right >= H.xs) Unmark(H.kind);
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        if (!usable(e[j]) || !(e[j].corners & 0xFF)) continue;
        PullBackRoundFrame(cmn, yoko[e[j].top], yoko[e[j].bottom], tate[e[j].left], tate[e[j].right], page);
    }
    return 0;
}

int tbl_cut_unruled_stretches(int* yokoCount, YokoLine* yoko, int yokoRunCount, YokoRun* yokoRuns, int tateCount,
                               TateLine* tate, int reach, const TraceImage* page) {
    if (!page) return 0;
    const auto solid = [](int kind, int deleted) { return deleted != -1 && kind != 1 && kind != 3; };
    // The across position of a line at `t` along it, through (p0, c0) and (p1, c1).
    const auto at = [](int p0, int c0, int p1, int c1, int t) {
        return p1 == p0 ? c0 : c0 + static_cast<int>(std::lround(double(c1 - c0) * (t - p0) / (p1 - p0)));
    };
    // The longest stretch of a..b (inclusive) with no black within a row of
    // the line. pixel(along, across).
    const auto longestWhite = [&](int a, int b, int p0, int c0, int p1, int c1, auto pixel) {
        int white = 0, longest = 0;
        for (int t = a; t <= b; ++t) {
            const int c = at(p0, c0, p1, c1, t);
            white = pixel(t, c - 1) || pixel(t, c) || pixel(t, c + 1) ? 0 : white + 1;
            longest = std::max(longest, white);
        }
        return longest;
    };
    // Whether a line's rule is drawn over most of its length (a border that
    // closes a frameless table's rows is not, and is left as it is).
    const auto drawn = [&](int a, int b, int p0, int c0, int p1, int c1, auto pixel) {
        int ink = 0;
        for (int t = a; t <= b; ++t) {
            const int c = at(p0, c0, p1, c1, t);
            ink += pixel(t, c - 1) || pixel(t, c) || pixel(t, c + 1);
        }
        return 4 * ink >= 3 * (b - a + 1);
    };
    // A gap of two places is no solid rule's; a crossing line is as long
    // as a row at least (a letter's stem is not).
    constexpr int kGap = 2, kCrossing = 20;
    // Horizontal lines: the columns of the vertical lines crossing them, in
    // order; a stretch between two crossings with a gap in its rule splits
    // the line there, a stretch beyond the outermost crossing with a gap is
    // cut off.
    const int count = *yokoCount;
    std::vector<int> cross;
    for (int i = 0; i < count; ++i) {
        YokoLine& l = yoko[i];
        if (!solid(l.kind, l.deleted) || l.xe <= l.xs) continue;
        const auto pixel = [&](int x, int y) { return PagePixel(*page, x, y); };
        cross.clear();
        for (int k = 0; k < tateCount; ++k) {
            const TateLine& v = tate[k];
            if (!solid(v.kind, v.deleted) || v.bottom - v.top < kCrossing) continue;
            const int y = at(l.xs, l.yStart, l.xe, l.yEnd, (v.left + v.right) / 2);
            if (v.top > y + 2 || v.bottom < y - 2) continue;
            const int x = at(v.top, v.xTop, v.bottom, v.xBottom, y);
            if (x > l.xs + 2 && x < l.xe - 2) cross.push_back(x);
        }
        if (cross.empty() || !drawn(l.xs, l.xe, l.xs, l.yStart, l.xe, l.yEnd, pixel)) continue;
        std::sort(cross.begin(), cross.end());
        const YokoLine whole = l;
        const int xs = l.xs, xe = l.xe, ys = l.yStart, ye = l.yEnd;
        int from = xs, fromRow = ys;
        if (cross.front() - xs <= reach && longestWhite(xs, cross.front(), xs, ys, xe, ye, pixel) >= kGap) {
            from = cross.front() - 1;
            fromRow = at(xs, ys, xe, ye, from);
        }
        int to = xe;
        if (xe - cross.back() <= reach && longestWhite(cross.back(), xe, xs, ys, xe, ye, pixel) >= kGap)
            to = cross.back() + 1;
        // The pieces [from, to] is cut into.
        int pieceStart = from, pieceRow = fromRow;
        for (size_t k = 0; k + 1 < cross.size(); ++k) {
            if (cross[k] < from || cross[k + 1] > to) continue;
            if (longestWhite(cross[k], cross[k + 1], xs, ys, xe, ye, pixel) < kGap) continue;
            if (*yokoCount >= kMaxTableLines) break;
            // The piece up to this crossing stays line i (the first) or a new line.
            const int pieceEnd = cross[k] + 1;
            const int index = pieceStart == from ? i : (*yokoCount)++;
            YokoLine& piece = yoko[index];
            if (index != i) piece = whole, piece.number = index;
            piece.xs = piece.leftReach = pieceStart, piece.yStart = pieceRow;
            piece.xe = piece.rightReach = pieceEnd, piece.yEnd = at(xs, ys, xe, ye, pieceEnd);
            pieceStart = cross[k + 1] - 1;
            pieceRow = at(xs, ys, xe, ye, pieceStart);
        }
        const bool split = pieceStart != from;
        YokoLine& rest = split ? yoko[*yokoCount < kMaxTableLines ? (*yokoCount)++ : i] : l;
        if (split && &rest != &l) rest = whole, rest.number = static_cast<int32_t>(&rest - yoko);
        rest.xs = pieceStart, rest.yStart = pieceRow;
        if (split || from != xs) rest.leftReach = split ? pieceStart : std::max(whole.leftReach, from);
        rest.xe = to, rest.yEnd = at(xs, ys, xe, ye, to);
        if (to != xe) rest.rightReach = std::min(whole.rightReach, to);
        if (!split) continue;
        // Each run goes with the piece that holds its middle.
        for (int r = 0; r < yokoRunCount; ++r) {
            YokoRun& run = yokoRuns[r];
            if (run.line != i) continue;
            const int mid = (run.xs + run.xe) / 2;
            for (int n = 0; n < *yokoCount; ++n) {
                if (n != i && n < count) continue;
                const YokoLine& p = yoko[n];
                if (n != i && p.number != n) continue;
                if (mid >= p.xs && mid <= p.xe) {
                    run.line = n;
                    break;
                }
            }
        }
    }
    // Vertical lines: the ends beyond the outermost crossing rows.
    for (int i = 0; i < tateCount; ++i) {
        TateLine& l = tate[i];
        if (!solid(l.kind, l.deleted) || l.bottom <= l.top) continue;
        const auto pixel = [&](int y, int x) { return PagePixel(*page, x, y); };
        int first = INT_MAX, last = INT_MIN;
        for (int k = 0; k < *yokoCount; ++k) {
            const YokoLine& h = yoko[k];
            if (!solid(h.kind, h.deleted) || h.xe - h.xs < kCrossing) continue;
            const int x = at(l.top, l.xTop, l.bottom, l.xBottom, (h.top + h.bottom) / 2);
            if (h.xs > x + 2 || h.xe < x - 2) continue;
            const int y = at(h.xs, h.yStart, h.xe, h.yEnd, x);
            if (y > l.top + 2 && y < l.bottom - 2) first = std::min(first, y), last = std::max(last, y);
        }
        const int t0 = l.top, t1 = l.bottom, x0 = l.xTop, x1 = l.xBottom;
        if (first == INT_MAX || !drawn(t0, t1, t0, x0, t1, x1, pixel)) continue;
        if (first - t0 <= reach && longestWhite(t0, first, t0, x0, t1, x1, pixel) >= kGap) {
            l.top = first - 1, l.xTop = at(t0, x0, t1, x1, l.top);
            l.topReach = std::max(l.topReach, l.top);
        }
        if (t1 - last <= reach && longestWhite(last, t1, t0, x0, t1, x1, pixel) >= kGap) {
            l.bottom = last + 1, l.xBottom = at(t0, x0, t1, x1, l.bottom);
            l.bottomReach = std::min(l.bottomReach, l.bottom);
        }
    }
    return 0;
}

void tbl_reread_round_frame(const CmnWork* cmn, int yokoCount, YokoLine* yoko, int tateCount, TateLine* tate,
                            const TraceImage* page) {
    if (!cmn->rounded || !page) return;
    // The frame: the outermost solid lines of each direction that had an
    // arc traced at an end.
    const auto solid = [](int kind, int deleted, int roundEnd) {
        return deleted != -1 && kind != 1 && kind != 3 && roundEnd == 1;
    };
    int a = -1, b = -1, c = -1, d = -1;
    for (int i = 0; i < yokoCount; ++i) {
        const YokoLine& l = yoko[i];
        if (!solid(l.kind, l.deleted, l.roundEnd)) continue;
        if (a < 0 || l.top + l.bottom < yoko[a].top + yoko[a].bottom) a = i;
        if (b < 0 || l.top + l.bottom > yoko[b].top + yoko[b].bottom) b = i;
    }
    for (int i = 0; i < tateCount; ++i) {
        const TateLine& l = tate[i];
        if (!solid(l.kind, l.deleted, l.roundEnd)) continue;
        if (c < 0 || l.left + l.right < tate[c].left + tate[c].right) c = i;
        if (d < 0 || l.left + l.right > tate[d].left + tate[d].right) d = i;
    }
    if (a < 0 || c < 0 || a == b || c == d) return;
    YokoLine &A = yoko[a], &B = yoko[b];
    TateLine &C = tate[c], &D = tate[d];
    // Each line runs from one side of the frame to the other, to the
    // corner size.
    const int w = cmn->cornerSize;
    for (const YokoLine* H : {&A, &B})
        if (H->xs > C.right + w || H->xe < D.left - w) return;
    for (const TateLine* V : {&C, &D})
        if (V->top > A.bottom + w || V->bottom < B.top - w) return;
    // The ends keep their places: the lines' rows (columns) at the
    // pulled-back ends are carried back along the lines.
    const auto carry = [](int32_t& e0, int32_t& e1, int p0, int p1, int q0, int q1) {
        if (p1 == p0) return;
        const double slope = static_cast<double>(e1 - e0) / (p1 - p0);
        const int f0 = static_cast<int>(std::lround(e0 + slope * (q0 - p0)));
        const int f1 = static_cast<int>(std::lround(e0 + slope * (q1 - p0)));
        e0 = f0, e1 = f1;
    };
    const int ax0 = A.xs, ax1 = A.xe, bx0 = B.xs, bx1 = B.xe;
    const int ct0 = C.top, ct1 = C.bottom, dt0 = D.top, dt1 = D.bottom;
    PullBackRoundFrame(cmn, A, B, C, D, page);
    carry(A.yStart, A.yEnd, A.xs, A.xe, ax0, ax1);
    carry(B.yStart, B.yEnd, B.xs, B.xe, bx0, bx1);
    carry(C.xTop, C.xBottom, C.top, C.bottom, ct0, ct1);
    carry(D.xTop, D.xBottom, D.top, D.bottom, dt0, dt1);
    A.xs = ax0, A.xe = ax1, B.xs = bx0, B.xe = bx1;
    C.top = ct0, C.bottom = ct1, D.top = dt0, D.bottom = dt1;
}

namespace {

// The rule of a line read along it, for the common slope: the good places
// (a black span across the line at its row, no wider than the rule's most
// common span and one row, its middle within one and a half rows of the
// line) summed for a fit of the middles over the places.
struct RuleAlong {
    int a0 = 0, a1 = 0;   // the line's ends along it
    int32_t* e0 = nullptr;  // its rows (columns) at them
    int32_t* e1 = nullptr;
    int count = 0;          // good places
    double sa = 0, sc = 0, saa = 0, sac = 0;  // sums of place (from a0), middle
    double slope = 0;       // the middles' own slope
    int mode = 0;           // the most common span
    bool ok = false;        // enough good places
    bool thick = false;     // a rule four rows thick and more
};

// The widest span a place is read to; wider is a crossing line or a word.
constexpr int kAlongSpan = 24;

// The row (column) at place i of a line from row e0 rising `rise` over
// `length` places, rounded to the nearest.
inline int RowAlong(int e0, int rise, int i, int length) {
    if (length == 0) return e0;
    const int num = rise * i;
    return e0 + (num >= 0 ? (2 * num + length) / (2 * length) : -((length - 2 * num) / (2 * length)));
}

// Whether place i of line r reads its rule: a span no wider than the
// rule's most common one and a row, its middle within one and a half rows of
// the line.
bool GoodPlace(const RuleAlong& r, const std::vector<int32_t>& first, const std::vector<int32_t>& last, int i) {
    if (first[i] < 0 || last[i] - first[i] + 1 > r.mode + 1) return false;
    const int length = r.a1 - r.a0, rise = *r.e1 - *r.e0;
    const double c = (first[i] + last[i]) / 2.0;
    const double y = *r.e0 + (length == 0 ? 0.0 : static_cast<double>(rise) * i / length);
    return std::fabs(c - y) <= 1.5;
}

// Reads line `r` along its length: first and last receive each place's
// span (first -1: no black at the line's row or next to it; a span wider
// than kAlongSpan counts as wide), the places that do not read the rule
// (GoodPlace) left as -1 once the most common span is known, and the
// good places summed. pixel(along, across) reads the page.
template <class Pixel>
void ReadRuleAlong(RuleAlong& r, Pixel pixel, std::vector<int32_t>& first, std::vector<int32_t>& last) {
    const int length = r.a1 - r.a0, e0 = *r.e0, rise = *r.e1 - e0;
    r.count = 0, r.sa = r.sc = r.saa = r.sac = 0, r.ok = false;
    first.assign(static_cast<size_t>(length) + 1, -1);
    last.assign(static_cast<size_t>(length) + 1, -1);
    int spans[kAlongSpan + 2] = {};
    for (int i = 0; i <= length; ++i) {
        const int a = r.a0 + i, y = RowAlong(e0, rise, i, length);
        int s = -1;
        for (const int d : {0, -1, 1})
            if (pixel(a, y + d)) {
                s = y + d;
                break;
            }
        if (s < 0) continue;
        int lo = s, hi = s;
        while (hi - lo < kAlongSpan && pixel(a, lo - 1)) --lo;
        while (hi - lo < kAlongSpan && pixel(a, hi + 1)) ++hi;
        first[i] = lo, last[i] = hi;
        ++spans[std::min(hi - lo + 1, kAlongSpan + 1)];
    }
    int mode = 1;
    for (int k = 2; k <= kAlongSpan; ++k)
        if (spans[k] > spans[mode]) mode = k;
    r.mode = mode;
    // A thick rule's ends keep the nearest row of their reading (RuleEnds),
    // not the span's rounding; it is held by its own rounding (see
    // HoldToCommonSlope).
    r.thick = mode >= 4;
    for (int i = 0; i <= length; ++i) {
        if (!GoodPlace(r, first, last, i)) {
            first[i] = -1;
            continue;
        }
        const double c = (first[i] + last[i]) / 2.0;
        ++r.count;
        r.sa += i, r.sc += c, r.saa += static_cast<double>(i) * i, r.sac += i * c;
    }
    const double n = r.count, det = n * r.saa - r.sa * r.sa;
    r.ok = r.count >= 20 && 2 * r.count >= length + 1 && det > 0;
    if (r.ok) r.slope = (n * r.sac - r.sa * r.sc) / det;
}

// A long line's slope, and its length it was read over.
struct LineSkew {
    double slope;
    int length;
};

// Reads every line of one direction along it (ReadRuleAlong) and adds the
// slopes of its long lines (half its longest line and more) to `skews`, as
// the page's skew: a row rule's slope, a column line's against it (the
// page turned, a column line leans the other way). The thick rules' go to
// `thickSkews`, long against the longest thick line.
template <class Pixel>
void ReadLongLines(std::vector<RuleAlong>& lines, Pixel pixel, double sign, std::vector<LineSkew>& skews,
                   std::vector<LineSkew>& thickSkews, std::vector<int32_t>& first, std::vector<int32_t>& last) {
    int longest = 0, longestThick = 0;
    for (RuleAlong& r : lines) {
        ReadRuleAlong(r, pixel, first, last);
        int& l = r.thick ? longestThick : longest;
        if (r.ok) l = std::max(l, r.a1 - r.a0);
    }
    for (const RuleAlong& r : lines)
        if (r.ok && 2 * (r.a1 - r.a0) >= (r.thick ? longestThick : longest))
            (r.thick ? thickSkews : skews).push_back({sign * r.slope, r.a1 - r.a0});
}

// Holds the lines read to the common slope s (see tbl_hold_line_slopes).
// pixel(along, across) reads the page.
template <class Pixel>
int HoldToCommonSlope(std::vector<RuleAlong>& lines, double s, bool thick, Pixel pixel,
                      std::vector<int32_t>& first, std::vector<int32_t>& last) {
    const auto span = [](double x) { return static_cast<int>(std::floor(2.0 * x + 0.5)) >> 1; };
    int moved = 0;
    for (RuleAlong& r : lines) {
        if (!r.ok || r.thick != thick) continue;
        const int length = r.a1 - r.a0;
        // The rule's middle along the common slope, and how closely the
        // good places follow it (a rule that bends, or one read with a
        // word's strokes over a long stretch, is left as it is).
        const double b = (r.sc - s * r.sa) / r.count;
        const double dev = (*r.e1 - *r.e0) - s * length;
        // A line that follows the skew within half a row may still lie off
        // its rule at an end: a row rule of a grid at 300 dpi skewed 0.8
        // degree read rows 384 to 394 where its rule's middle lies at 384.8
        // and 395.3, the right end a row high (the last column's two cells
        // at it 2.1 pixels off). Its ends are read as a leaning line's are,
        // where one lies more than three quarters of a row off the rule's
        // middle, and it stays level within three quarters of a row. A
        // thick rule's level line is left as it was.
        const double below = r.thick ? 0.0 : 0.25, off = r.thick ? 0.6 : 0.75;
        const double x0 = b, x1 = b + s * length;
        const bool level = std::fabs(dev) < 0.5;
        if (level && (r.thick ||
                      (std::fabs(*r.e0 + below - x0) <= off && std::fabs(*r.e1 + below - x1) <= off)))
            continue;
        // A thick rule follows the skew along its length within half a
        // row, only its ends off it.
        if (r.thick && std::fabs(r.slope - s) * length > 0.5) continue;
        ReadRuleAlong(r, pixel, first, last);
        double spread = 0;
        for (int i = 0; i <= length; ++i)
            if (first[i] >= 0) spread += std::fabs((first[i] + last[i]) / 2.0 - (b + s * i));
        if (spread > 0.5 * r.count) continue;
        // Each end lying more than three quarters of a row off the rule's
        // middle there (its row read a quarter row below it, as the
        // library's rows are) takes the rule's row, one row from its own,
        // where the line so moved lies on the rule's black at half the good
        // places of the eighth of the line at that end and more (a place at
        // the very end may be a crossing line's corner pixel alone).
        const auto onInk = [&](int from, int step, int n0, int n1) {
            int good = 0, hit = 0;
            for (int i = from, k = 0; k <= std::min(length, std::max(8, length / 8)); i += step, ++k) {
                if (first[i] < 0) continue;
                const int row = RowAlong(n0, n1 - n0, i, length);
                ++good;
                hit += first[i] <= row && row <= last[i];
            }
            return good > 0 && 2 * hit >= good;
        };
        // A thick rule's end is the nearest row to its middle (RuleEnds):
        // it is read there, moves where it lies more than 0.6 of a row off
        // (plainly not the nearest row), and takes the nearest row.
        const int t0 = r.thick ? static_cast<int>(std::lround(x0)) : span(x0);
        const int t1 = r.thick ? static_cast<int>(std::lround(x1)) : span(x1);
        int n0 = *r.e0, n1 = *r.e1;
        if (std::abs(t0 - n0) == 1 && std::fabs(n0 + below - x0) > off && onInk(0, 1, t0, n1)) n0 = t0;
        if (std::abs(t1 - n1) == 1 && std::fabs(n1 + below - x1) > off && onInk(length, -1, n0, t1)) n1 = t1;
        if (level ? std::fabs((n1 - n0) - s * length) >= 0.75 : std::fabs((n1 - n0) - s * length) >= std::fabs(dev))
            continue;
        moved += (n0 != *r.e0) + (n1 != *r.e1);
        *r.e0 = n0, *r.e1 = n1;
    }
    return moved;
}

}  // namespace

int tbl_hold_line_slopes(int yokoCount, YokoLine* yoko, int tateCount, TateLine* tate, const TraceImage& page) {
    std::vector<RuleAlong> rows, columns;
    for (int i = 0; i < yokoCount; ++i) {
        YokoLine& l = yoko[i];
        if (l.deleted == -1 || l.kind != 0 || l.hollow == 2 || l.xe <= l.xs) continue;
        RuleAlong r;
        r.a0 = l.xs, r.a1 = l.xe, r.e0 = &l.yStart, r.e1 = &l.yEnd;
        rows.push_back(r);
    }
    for (int i = 0; i < tateCount; ++i) {
        TateLine& l = tate[i];
        if (l.deleted == -1 || l.kind != 0 || l.hollow == 2 || l.bottom <= l.top) continue;
        RuleAlong r;
        r.a0 = l.top, r.a1 = l.bottom, r.e0 = &l.xTop, r.e1 = &l.xBottom;
        columns.push_back(r);
    }
    const auto rowPixel = [&](int x, int y) { return PagePixel(page, x, y); };
    const auto columnPixel = [&](int y, int x) { return PagePixel(page, x, y); };
    // The page's skew: the median over the long lines of both directions,
    // of three lines at least. A thin rule's middle moves in half rows, and
    // on a page skewed less than a row over a rule's length it may not move
    // at all: the column lines of a grid at 300 dpi skewed 0.06 degree read
    // no slope, where its row rules read it (the frame line's top end a
    // labelling pixel right of its rule, its bottom end a pixel left, the
    // first column's cells 2.2 pixels off). Both directions together give
    // the skew their better readings agree on.
    std::vector<int32_t> first, last;
    std::vector<LineSkew> skews, thickSkews;
    ReadLongLines(rows, rowPixel, 1.0, skews, thickSkews, first, last);
    ReadLongLines(columns, columnPixel, -1.0, skews, thickSkews, first, last);
    // The thick rules are held to the skew of the long thick lines, the
    // thin ones to that of the long thin lines: on a thick grid the thin
    // lines are short pieces (a word's underline, a rule inside a cell)
    // whose slopes are not the page's.
    // A thin rule's middle steps a whole row at a time where both its rows
    // step together, and on a page skewed less than a row or two over a
    // rule's length each long line reads the drift as one step or none, by
    // where the rule's rows fall: the median of such readings is the
    // commonest of them, not the skew. On a grid at 300 dpi whose rows drift
    // half a row over their length, five of nine long lines read no slope
    // and four a row's step, the median was none, and a row rule whose left
    // end lay a row below its rule, two off the skew's line, was left (the
    // first column's two cells at it 2.0 pixels off). The readings within
    // a row and a quarter of the median over their lines' length (a step
    // or none) are taken, and where one of them lies half a row or more off
    // the median over its length, they read steps and the skew is their
    // mean; where they agree closer, or fewer than three are taken, it is
    // the median (a mean there moved a skew the lines agree on, and a
    // rule's end at the bound between two rows went to the other).
    const auto skewOf = [](std::vector<LineSkew>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end(),
                         [](const LineSkew& a, const LineSkew& b) { return a.slope < b.slope; });
        const double m = v[v.size() / 2].slope;
        double sum = 0, apart = 0;
        int n = 0;
        for (const LineSkew& l : v) {
            const double d = std::fabs(l.slope - m) * l.length;
            if (d > 1.25) continue;
            sum += l.slope, ++n;
            apart = std::max(apart, d);
        }
        return n >= 3 && apart >= 0.5 ? sum / n : m;
    };
    int moved = 0;
    if (skews.size() >= 3) {
        const double skew = skewOf(skews);
        moved += HoldToCommonSlope(rows, skew, false, rowPixel, first, last) +
                 HoldToCommonSlope(columns, -skew, false, columnPixel, first, last);
    }
    if (thickSkews.size() >= 3) {
        const double skew = skewOf(thickSkews);
        moved += HoldToCommonSlope(rows, skew, true, rowPixel, first, last) +
                 HoldToCommonSlope(columns, -skew, true, columnPixel, first, last);
    }
    return moved;
}
