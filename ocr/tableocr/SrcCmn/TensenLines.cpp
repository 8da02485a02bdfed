/*
 * Finds dotted lines among the label boxes of a page and turns them into the same line and run
 * records that solid lines use. Labels of dot size are chained by gap and offset, the chains are
 * cut at unsuitable gaps, and WalkDots stores one record per line together with its dot boxes and
 * their position range. Later the *_lines_from_tensen functions clip those records to a table box
 * and cut them into runs, reading the same dot boxes and ranges. The thresholds are fetched anew
 * from g_tableTuning at each stage, so it must not change between them. Labels are numbered from
 * 1.
 */
#include "ocr/tableocr/SrcCmn/TensenLines.h"

#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The dot thresholds of one direction, from the resolution set.
struct TensenRule {
    // YokoRule and TateRule fill these fields by position, so a change of order here must be made
    // in both.
    int minW, maxW, minH, maxH, minGap, maxGap, maxOffset, minCount;
    bool vertical;
};

TensenRule YokoRule() {
    const TableTuningParams& t = g_tableTuning;
    return {t.hDotWidthMin, t.hDotWidthMax, t.hDotHeightMin, t.hDotHeightMax, t.hGapMin,
            t.hGapMax,      t.hOffsetMax,   t.hDotCountMin,  false};
}
TensenRule TateRule() {
    const TableTuningParams& t = g_tableTuning;
    return {t.vDotWidthMin, t.vDotWidthMax, t.vDotHeightMin, t.vDotHeightMax, t.vGapMin,
            t.vGapMax,      t.vOffsetMax,   t.vDotCountMin,  true};
}

bool DotSized(const LblRect& l, const TensenRule& r) {
    const int w = l.x2 - l.x1 + 1, h = l.y2 - l.y1 + 1;
    return w >= r.minW && w <= r.maxW && h >= r.minH && h <= r.maxH;
}
// Gap along the line from dot a to the following dot b, and their offset across it.
int Gap(const LblRect& a, const LblRect& b, const TensenRule& r) { return r.vertical ? b.y1 - a.y2 : b.x1 - a.x2; }
int Offset(const LblRect& a, const LblRect& b, const TensenRule& r) {
    return r.vertical ? std::abs(a.x1 - b.x1) : std::abs(a.y1 - b.y1);
}

// Chains the dots of list (in its order): a chain takes every later dot
// within the gap and offset of its last dot; chains of fewer than the
// minimum count are dropped. The kept entries replace the list.
int ChainDots(const LblRect* labels, int32_t* list, int count, int32_t* scratch, uint8_t* used, const TensenRule& r) {
    // used is indexed by the position in list, not by label, and needs count bytes.
    std::memset(used, 0, static_cast<size_t>(count));
    int out = 0;
    for (int i = 0; i < count; ++i) {
        if (used[i]) continue;
        used[i] = 1;
        const int start = out;
        scratch[out++] = list[i];
        const LblRect* last = &labels[list[i]];
        for (int j = i + 1; j < count; ++j) {
            const LblRect& d = labels[list[j]];
            // Stopping here is right only if the list ascends by the dots' starting edge along the
            // line; then later dots lie at least as far away. The horizontal form sorts by x1 for
            // this, while the vertical form relies on the labels coming in order of y1.
            if (Gap(*last, d, r) > r.maxGap) break;
            // A dot off to the side is passed over and stays free to start or join another chain.
            // Too small a gap is accepted here and left for CutAtGaps.
            if (used[j] || Offset(*last, d, r) > r.maxOffset) continue;
            scratch[out++] = list[j];
            used[j] = 1;
            last = &d;
        }
        // Rewinding drops the short chain, but its dots stay marked as used and are not offered to
        // a later chain.
        if (out - start < r.minCount) out = start;
    }
    std::memcpy(list, scratch, sizeof(int32_t) * static_cast<size_t>(out));
    return out;
}

// Cuts a chained list where consecutive dots are closer than the minimum gap
// or further than the maximum; pieces with too few dots are dropped.
int CutAtGaps(const LblRect* labels, int32_t* list, int count, const TensenRule& r) {
    int out = 0, start = 0;
    // The extra round at k == count closes the last piece. With gaps allowed from 2 to 8 and at
    // least 3 dots, gaps of 4, 5, 1, 6 split five dots into three and two; the first three are
    // kept and the result is 3.
    for (int k = 1; k <= count; ++k) {
        if (k < count) {
            const int g = Gap(labels[list[k - 1]], labels[list[k]], r);
            if (g >= r.minGap && g <= r.maxGap) continue;
        }
        if (k - start >= r.minCount) {
            // Source and target may overlap, hence memmove. out never passes start, so no piece
            // still to be read is overwritten.
            std::memmove(list + out, list + start, sizeof(int32_t) * static_cast<size_t>(k - start));
            out += k - start;
        }
        start = k;
    }
    return out;
}

int SplitChainsYoko(const LblRect* labels, int32_t* list, int count, int32_t* scratch, uint8_t* used) {
    if (count <= 0) return 0;
    const TensenRule r = YokoRule();
    // The band arrives in label order, but chaining needs its dots from left to right.
    sort_indices_by_x(0, count - 1, list, labels);
    const int n = ChainDots(labels, list, count, scratch, used, r);
    return CutAtGaps(labels, list, n, r);
}

// The band scan shared by the page form and the single-band form.
int ScanYokoBands(const LblRect* labels, int n, int start, int32_t* out, int32_t* band, int32_t* scratch,
                  uint8_t* used, bool firstOnly, int* next) {
    const TensenRule r = YokoRule();
    int total = 0, bandCount = 0, ref = 0;
    // Splits the band held; the dotted lines found stay in out. The label after
    // the highest one used, or 0 when none was found.
    auto flush = [&]() {
        // The band is sorted and compacted in place, so its surviving entries are its first k and
        // no longer in label order. That is why the highest label has to be searched for.
        const int k = SplitChainsYoko(labels, band, bandCount, scratch, used);
        bandCount = 0;
        if (k <= 0) return 0;
        int highest = 0;
        for (int i = 0; i < k; ++i) {
            out[total + i] = band[i];
            highest = std::max(highest, band[i]);
        }
        total += k;
        return highest + 1;
    };
    // Label 0 is not a component, so a smaller start is raised to 1.
    int l = std::max(start, 1);
    while (l <= n) {
        const LblRect& d = labels[l];
        if (!DotSized(d, r)) {
            ++l;
            continue;
        }
        // ref is the top of the last dot taken, not of the first, so a band may drift down with a
        // sloping line. With a limit of 3, tops 10, 12 and 14 form one band and 18 ends it. This
        // needs the labels in ascending order of y1.
        if (bandCount > 0 && d.y1 - ref > r.maxOffset) {
            const int resume = flush();
            if (resume > 0) {
                if (firstOnly) {
                    *next = resume;
                    return total;
                }
                // Goes back to just after the highest label used, so that band members behind it
                // get a second chance in the next band. The scan still advances, because that
                // label is never before the band's first. If nothing was found, the band is given
                // up and the current dot opens a new one.
                l = resume;
                continue;
            }
        }
        band[bandCount++] = l;
        ref = d.y1;
        ++l;
    }
    const int resume = bandCount > 0 ? flush() : 0;
    // Reports n + 1 when the last band held no dotted line, which a further call takes as the end
    // of the labels. The form that stops at the first band needs a non-null next.
    if (next) *next = resume > 0 ? resume : n + 1;
    return total;
}

void SetBox(int16_t* box, const LblRect& d) {
    // Dot boxes are stored in 16 bits, so page coordinates must stay within 32767.
    box[0] = static_cast<int16_t>(d.x1);
    box[1] = static_cast<int16_t>(d.y1);
    box[2] = static_cast<int16_t>(d.x2);
    box[3] = static_cast<int16_t>(d.y2);
}

// Walks the dots in chain order into dotted lines; write(firstPos, lastPos,
// x1, y1, x2, y2 of the union, last dot) stores one line.
template <class Write>
int WalkDots(const LblRect* labels, const int32_t* indices, int count, int firstBox, int16_t* dotBoxes,
             const TensenRule& r, Write&& write) {
    int lines = 0, lineStart = firstBox;
    int ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
    const LblRect* prev = nullptr;
    for (int k = 0; k < count; ++k) {
        const LblRect& d = labels[indices[k]];
        // Positions count from firstBox, so separate calls can fill different parts of one
        // dotBoxes array, and the ranges handed to write hold for the whole array.
        const int pos = firstBox + k;
        SetBox(dotBoxes + 4 * static_cast<size_t>(pos), d);
        // A dot continues the line at a gap the cutting kept (touching dots
        // were cut apart there and stay apart).
        const int gap = prev ? Gap(*prev, d, r) : 0;
        // The offset must be tested again: two chains lying side by side in the list can meet at
        // an acceptable gap, which CutAtGaps does not separate.
        if (prev && gap >= r.minGap && gap <= r.maxGap && Offset(*prev, d, r) <= r.maxOffset) {
            ux1 = std::min<int>(ux1, d.x1), uy1 = std::min<int>(uy1, d.y1);
            ux2 = std::max<int>(ux2, d.x2), uy2 = std::max<int>(uy2, d.y2);
        } else {
            if (prev) write(lines++, lineStart, pos - 1, ux1, uy1, ux2, uy2, *prev);
            lineStart = pos;
            ux1 = d.x1, uy1 = d.y1, ux2 = d.x2, uy2 = d.y2;
        }
        prev = &d;
    }
    // A line is written when the next one begins, so the last one is still outstanding here. With
    // no dots prev stays null and nothing is written.
    if (prev) write(lines++, lineStart, firstBox + count - 1, ux1, uy1, ux2, uy2, *prev);
    return lines;
}

inline constexpr int kRunCapacity = 6000;
inline constexpr int kLargeRunCapacity = 30000;

// The rows (columns) across a piece spanning lo..hi along the line: the union
// of the first dot of the range that overlaps it and the consecutive dots
// after it that still overlap. False when no dot overlaps.
bool DotsAcross(const int16_t* dotBoxes, const int32_t* range, int lo, int hi, bool vertical, int* a, int* b) {
    // A box is x1, y1, x2, y2, so adding 2 to the index of a low edge gives the matching high
    // edge.
    const int along0 = vertical ? 1 : 0, across0 = vertical ? 0 : 1;
    for (int p = range[0]; p <= range[1]; ++p) {
        const int16_t* d = dotBoxes + 4 * static_cast<size_t>(p);
        // Both ends of the range and of the piece are inclusive. When no dot is met, a and b stay
        // unset and the caller has to supply the band.
        if (d[along0 + 2] < lo || d[along0] > hi) continue;
        *a = d[across0], *b = d[across0 + 2];
        for (++p; p <= range[1]; ++p) {
            const int16_t* e = dotBoxes + 4 * static_cast<size_t>(p);
            if (e[along0 + 2] < lo || e[along0] > hi) break;
            *a = std::min<int>(*a, e[across0]);
            *b = std::max<int>(*b, e[across0 + 2]);
        }
        return true;
    }
    return false;
}

// The cutting shared by both directions. lo..hi is the extent along the line,
// c1..c2 its range across, c the band width; emit(alongLo, alongHi, acrossLo,
// acrossHi) writes one run.
template <class Emit>
int CutPieces(int lo, int hi, int c1, int c2, int c, int side, int P, const int16_t* dotBoxes, const int32_t* range,
              bool vertical, int room, Emit&& emit) {
    if (P < 1) return 30;
    const int L = hi - lo + 1;
    if (L < 1) return 0;
    const int full = L / P;
    const int pieces = (L + P - 1) / P;
    // Checked before the first emit, so a line that does not fit leaves no partial set of runs
    // behind.
    if (pieces > room) return 30;
    const int s = side < 0 ? -1 : 1;
    const int H = c2 - c1 + 1;
    // The band for pieces without a dot follows the slope: it starts at c1 for side 1 and at the
    // far edge for side -1.
    const int band0 = s > 0 ? c1 : c2 - c + 1;
    int acc = 0;
    for (int j = 0; j < full; ++j) {
        const int a0 = lo + j * P, a1 = a0 + P - 1;
        int r1, r2;
        if (!DotsAcross(dotBoxes, range, a0, a1, vertical, &r1, &r2)) {
            // Shifts the band by an equal share per piece. With c1 50, c2 59, c 4 and three
            // pieces, side 1 starts at 50, 52 and 54, and side -1 at 56, 54 and 52.
            r1 = band0 + acc / pieces;
            r2 = r1 + c - 1;
        }
        emit(a0, a1, r1, r2);
        // Advanced even when dots were found, so that the fallback band depends on the place along
        // the line alone.
        acc += s * (H - c);
    }
    if (full * P < L) {
        // The remainder is covered by a full-length piece pulled back to end at hi, which overlaps
        // the one before. For 0 to 99 and P 30 the runs are 0-29, 30-59, 60-89 and 70-99. A line
        // shorter than P becomes a single piece.
        const int a1 = hi, a0 = full > 0 ? hi - (P - 1) : lo;
        int r1, r2;
        if (!DotsAcross(dotBoxes, range, a0, a1, vertical, &r1, &r2)) {
            r1 = c2 - c + 1;
            r2 = c2;
        }
        emit(a0, a1, r1, r2);
    }
    return 0;
}

// The stored side byte is 1 or 255; anything but 1 is read as -1.
int SideOf(uint8_t flag) { return flag == 1 ? 1 : -1; }

}  // namespace

void sort_indices_by_x(int first, int last, int32_t* indices, const LblRect* labels) {
    while (first < last) {
        // The pivot is held as a value, since the swaps move the entry it came from. Indices with
        // equal x1 may change their order.
        const int pivot = labels[indices[first + (last - first) / 2]].x1;
        int i = first, j = last;
        while (i <= j) {
            while (labels[indices[i]].x1 < pivot) ++i;
            while (labels[indices[j]].x1 > pivot) --j;
            if (i <= j) std::swap(indices[i++], indices[j--]);
        }
        // Recurse into the smaller side so that the depth stays logarithmic.
        if (j - first < last - i) {
            sort_indices_by_x(first, j, indices, labels);
            first = i;
        } else {
            sort_indices_by_x(i, last, indices, labels);
            last = j;
        }
    }
}

int find_yoko_chains(const LblRect* labels, int n, int32_t* out, int32_t* band, int32_t* scratch, uint8_t* used) {
    return ScanYokoBands(labels, n, 1, out, band, scratch, used, false, nullptr);
}

int find_yoko_dot_band(const LblRect* labels, int n, int start, int32_t* out, int32_t* band, int32_t* scratch,
                       uint8_t* used, int* next) {
    return ScanYokoBands(labels, n, start, out, band, scratch, used, true, next);
}

int split_chains_tate_unsorted(const LblRect* labels, int32_t* list, int count, int32_t* scratch, uint8_t* used) {
    if (count <= 0) return 0;
    const TensenRule r = TateRule();
    const int k = ChainDots(labels, list, count, scratch, used, r);
    return CutAtGaps(labels, list, k, r);
}

int find_tate_chains(const LblRect* labels, int n, int32_t* out, int32_t* scratch, uint8_t* used) {
    const TensenRule r = TateRule();
    int count = 0;
    for (int l = 1; l <= n; ++l)
        if (DotSized(labels[l], r)) out[count++] = l;
    // out is both the candidate list and the result: chaining and cutting compact it in place, so
    // it needs room for all dot-sized labels and not just for those returned.
    return split_chains_tate_unsorted(labels, out, count, scratch, used);
}

int make_yoko_tensen(const LblRect* labels, int n, int32_t* indices, int32_t* work1, int32_t* work2, uint8_t* used,
                     YokoTensen* lines, int firstBox, uint8_t* sides, int* dotCount, int16_t* dotBoxes,
                     int32_t* ranges) {
    const int dots = find_yoko_chains(labels, n, indices, work1, work2, used);
    *dotCount = dots;
    if (dots == 0) return 0;
    const int margin = g_tableTuning.hEndMargin;
    return WalkDots(labels, indices, dots, firstBox, dotBoxes, YokoRule(),
                    [&](int k, int p0, int p1, int x1, int y1, int x2, int y2, const LblRect& last) {
                        YokoTensen& t = lines[k];
                        t = YokoTensen{};
                        t.top = y1, t.bottom = y2;
                        t.number = k;
                        // The ends are extended by the margin past the outer dots. The left one is
                        // held at 0, while the right one may pass the page edge and is limited
                        // when the line is clipped to a table box.
                        t.rightReach = x2 + margin;
                        t.leftReach = std::max(0, x1 - margin);
                        t.usable = 1;
                        t.kind = 1;
                        // Tells which way the line slopes by whether its last dot lies nearer the
                        // bottom or the top of the union. In a union of rows 50 to 59, a last dot
                        // on 55 to 58 is 1 from the bottom and 5 from the top, which gives 1:
                        // falling to the right. A tie gives 255.
                        sides[k] = y2 - last.y2 < last.y1 - y1 ? 1 : 255;
                        ranges[2 * k] = p0, ranges[2 * k + 1] = p1;
                    });
}

int make_tate_tensen(const LblRect* labels, int n, int32_t* indices, int32_t* work1, int32_t* work2, uint8_t* used,
                     TateTensen* lines, int firstBox, uint8_t* sides, int* dotCount, int16_t* dotBoxes,
                     int32_t* ranges) {
    (void)work2;
    const int dots = find_tate_chains(labels, n, indices, work1, used);
    *dotCount = dots;
    if (dots == 0) return 0;
    const int margin = g_tableTuning.vEndMargin;
    return WalkDots(labels, indices, dots, firstBox, dotBoxes, TateRule(),
                    [&](int k, int p0, int p1, int x1, int y1, int x2, int y2, const LblRect& last) {
                        TateTensen& t = lines[k];
                        t = TateTensen{};
                        t.left = x1, t.right = x2;
                        t.number = k;
                        t.topReach = std::max(0, y1 - margin);
                        t.bottomReach = y2 + margin;
                        t.kind = 1;
                        // The same test across columns: 1 when the lowest dot lies nearer the
                        // right side, so the line moves right on its way down.
                        sides[k] = x2 - last.x2 < last.x1 - x1 ? 1 : 255;
                        ranges[2 * k] = p0, ranges[2 * k + 1] = p1;
                    });
}

int cut_tensen_yoko(const YokoLine& line, int index, YokoRun* runs, int* runCount, int side, int pieceWidth,
                    const int16_t* dotBoxes, const int32_t* range, int largeList) {
    // The runs array must really have the capacity that largeList selects, as this is the bound on
    // writing.
    const int room = (largeList ? kLargeRunCapacity : kRunCapacity) - *runCount;
    // Taking the smaller value keeps the band no wider than the line, so the shift H - c in
    // CutPieces is never negative.
    const int c = std::min(g_tableTuning.hDotHeightMax, line.bottom - line.top + 1);
    return CutPieces(line.leftReach, line.rightReach, line.top, line.bottom, c, side, pieceWidth, dotBoxes, range,
                     false, room, [&](int a0, int a1, int r1, int r2) {
                         YokoRun& run = runs[(*runCount)++];
                         run = YokoRun{};
                         run.xs = a0, run.xe = a1, run.top = r1, run.bottom = r2;
                         run.line = index;
                         run.rightReach = a1, run.leftReach = a0;
                         // Both ends get the middle of the band, because a piece is treated as
                         // level.
                         run.yRight = run.yLeft = (r1 + r2) / 2;
                         run.flag = 1;
                     });
}

int cut_tensen_tate(const TateLine& line, int index, TateRun* runs, int* runCount, int side, int pieceWidth,
                    const int16_t* dotBoxes, const int32_t* range, int largeList) {
    const int room = (largeList ? kLargeRunCapacity : kRunCapacity) - *runCount;
    const int c = std::min(g_tableTuning.vDotWidthMax, line.right - line.left + 1);
    return CutPieces(line.topReach, line.bottomReach, line.left, line.right, c, side, pieceWidth, dotBoxes, range,
                     true, room, [&](int a0, int a1, int c1, int c2) {
                         TateRun& run = runs[(*runCount)++];
                         run = TateRun{};
                         run.left = c1, run.right = c2, run.top = a0, run.bottom = a1;
                         run.line = index;
                         run.bottomReach = a1, run.topReach = a0;
                         run.xBottom = run.xTop = (c1 + c2) / 2;
                         run.kind = 1;
                     });
}

int yoko_lines_from_tensen(LblRect box, const YokoTensen* tensen, int tensenCount, YokoLine* lines, int lineCount,
                           YokoRun* runs, int* runCount, const uint8_t* sides, int pieceWidth,
                           const int16_t* dotBoxes, const int32_t* ranges, int largeList) {
    int added = 0;
    for (int i = 0; i < tensenCount; ++i) {
        const YokoTensen& t = tensen[i];
        // Edges are inclusive: a line that shares a single row or column with the box still counts
        // as meeting it.
        if (t.leftReach > box.x2 || t.rightReach < box.x1 || t.top > box.y2 || t.bottom < box.y1) continue;
        if (lineCount + added >= kMaxTableLines) return -1;
        YokoLine l = t;
        l.top = std::max<int>(t.top, box.y1);
        l.bottom = std::min<int>(t.bottom, box.y2);
        l.rightReach = std::min<int>(t.rightReach, box.x2);
        l.leftReach = std::max<int>(t.leftReach, box.x1);
        // A line ending short of both sides is kept at whatever length. One that reaches a side,
        // by clipping or exactly, must have the minimum length, which drops stubs of lines that
        // mostly belong outside the box.
        const bool inside = l.rightReach != box.x2 && l.leftReach != box.x1;
        if (!inside && l.rightReach - l.leftReach < g_tableTuning.hClipLengthMin) continue;
        const int index = lineCount + added;
        l.xs = l.xe = 0;
        l.number = index;
        l.deleted = 0;
        l.usable = 1;
        l.kind = 1;
        lines[index] = l;
        // sides and ranges go by the dotted line's number i, while the runs carry the number in
        // lines. The two drift apart as soon as a line is skipped.
        if (cut_tensen_yoko(l, index, runs, runCount, SideOf(sides[i]), pieceWidth, dotBoxes, ranges + 2 * i,
                            largeList))
            return -1;
        // Counted after the cut succeeds. On -1, earlier lines and their runs are already stored
        // and *runCount has moved on; lineCount is passed by value, so the caller has to add the
        // result itself.
        ++added;
    }
    return added;
}

int tate_lines_from_tensen(LblRect box, const TateTensen* tensen, int tensenCount, TateLine* lines, int lineCount,
                           TateRun* runs, int* runCount, const uint8_t* sides, int pieceWidth,
                           const int16_t* dotBoxes, const int32_t* ranges, int largeList) {
    int added = 0;
    for (int i = 0; i < tensenCount; ++i) {
        const TateTensen& t = tensen[i];
        if (t.topReach > box.y2 || t.bottomReach < box.y1 || t.left > box.x2 || t.right < box.x1) continue;
        if (lineCount + added >= kMaxTableLines) return -1;
        TateLine l = t;
        l.left = std::max<int>(t.left, box.x1);
        l.right = std::min<int>(t.right, box.x2);
        l.bottomReach = std::min<int>(t.bottomReach, box.y2);
        l.topReach = std::max<int>(t.topReach, box.y1);
        const bool inside = l.bottomReach != box.y2 && l.topReach != box.y1;
        // The vertical form applies the length test to half of vClipLength2, rounded down, again
        // only to lines that reach the top or bottom of the box.
        if (!inside && l.bottomReach - l.topReach < g_tableTuning.vClipLength2 / 2) continue;
        const int index = lineCount + added;
        l.top = l.bottom = 0;
        l.number = index;
        l.deleted = 0;
        l.kind = 1;
        lines[index] = l;
        // The clipped line is cut, so its pieces start at the clipped topReach, while the dot
        // range still covers the whole dotted line; DotsAcross skips the dots before each piece.
        if (cut_tensen_tate(l, index, runs, runCount, SideOf(sides[i]), pieceWidth, dotBoxes, ranges + 2 * i,
                            largeList))
            return -1;
        ++added;
    }
    return added;
}
