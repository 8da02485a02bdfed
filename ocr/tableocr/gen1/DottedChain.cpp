#include "ocr/tableocr/gen1/DottedChain.h"

#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

DotThresholds BaseDotThresholds() {
    const TableTuningParams& p = g_tableTuning;
    return DotThresholds{{p.hDotWidthMax, p.hDotWidthMin, p.hDotHeightMax, p.hDotHeightMin, p.hGapMax, p.hGapMin,
                          p.hOffsetMax, p.hDotCountMin, p.hEndMargin},
                         {p.vDotWidthMax, p.vDotWidthMin, p.vDotHeightMax, p.vDotHeightMin, p.vGapMax, p.vGapMin,
                          p.vOffsetMax, p.vDotCountMin, p.vEndMargin}};
}

void lbl_sort_by_x1(int first, int last, int* list, const LblRect* labels) {
    while (first < last) {
        const int pivot = labels[list[(first + last) / 2]].x1;
        int i = first, j = last;
        while (i <= j) {
            while (labels[list[i]].x1 < pivot) ++i;
            while (labels[list[j]].x1 > pivot) --j;
            if (i <= j) std::swap(list[i++], list[j--]);
        }
        if (j - first < last - i) {
            lbl_sort_by_x1(first, j, list, labels);
            first = i;
        } else {
            lbl_sort_by_x1(i, last, list, labels);
            last = j;
        }
    }
}

namespace {

// The axis of a direction: along the line (a) and across it (c).
struct Vertical {
    static int A1(const LblRect& r) { return r.y1; }
    static int A2(const LblRect& r) { return r.y2; }
    static int C1(const LblRect& r) { return r.x1; }
    static int C2(const LblRect& r) { return r.x2; }
};
struct Horizontal {
    static int A1(const LblRect& r) { return r.x1; }
    static int A2(const LblRect& r) { return r.x2; }
    static int C1(const LblRect& r) { return r.y1; }
    static int C2(const LblRect& r) { return r.y2; }
};

// Whether dot q lines up with the last dot of a chain or line. A crossing
// rule's piece or a stroke joined to a rule's dot widens it across the line,
// and its edge may no longer line up with the rule's next dot, which
// follows it at the rule's own close spacing; such a dot lines up when it
// does with the dot before the wide one (before: 0 when there is none).
template <class Axis>
bool LinesUp(const DotRule& t, const LblRect* before, const LblRect& last, const LblRect& q) {
    if (std::abs(Axis::C1(last) - Axis::C1(q)) <= t.offsetMax) return true;
    if (!before) return false;
    const int close = t.gapMax / 4;
    return Axis::C2(last) - Axis::C1(last) > Axis::C2(*before) - Axis::C1(*before) &&
           Axis::A1(last) - Axis::A2(*before) <= close && Axis::A1(q) - Axis::A2(last) <= close &&
           std::abs(Axis::C1(*before) - Axis::C1(q)) <= t.offsetMax;
}

// Candidate selection, chaining and the split into runs; the kept dots in
// order at the front of index. Returns their number.
template <class Axis>
int FindDots(const DotRule& t, bool sortByX, const LblRect* labels, int count, int* index, int* work, uint8_t* mark) {
    int n = 0;
    for (int i = 1; i <= count; ++i) {
        const LblRect& r = labels[i];
        const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
        if (w >= t.widthMin && w <= t.widthMax && h >= t.heightMin && h <= t.heightMax) index[n++] = i;
    }
    if (sortByX && n > 1) lbl_sort_by_x1(0, n - 1, index, labels);
    std::memset(mark, 0, static_cast<size_t>(n) + 1);
    int kept = 0;
    for (int c = 0; c < n; ++c) {
        if (mark[c]) continue;
        mark[c] = 1;
        const int start = kept;
        work[kept++] = index[c];
        int last = index[c], before = 0;
        for (int q = c + 1; q < n; ++q) {
            const LblRect& Q = labels[index[q]];
            if (Axis::A1(Q) - Axis::A2(labels[last]) > t.gapMax) break;
            if (mark[q]) continue;
            if (!LinesUp<Axis>(t, before ? &labels[before] : nullptr, labels[last], Q)) continue;
            mark[q] = 1;
            work[kept++] = index[q];
            before = last;
            last = index[q];
        }
        if (kept - start < t.countMin) kept = start;
    }
    // Runs of consecutive dots whose gaps lie in the allowed range.
    const auto gapOf = [&](int from, int to) { return Axis::A1(labels[work[to]]) - Axis::A2(labels[work[from]]); };
    const auto inRange = [&](int from, int to) {
        const int gap = gapOf(from, to);
        return gap >= t.gapMin && gap <= t.gapMax;
    };
    // The dot at e reaches back over the one at prev, and the dot after it
    // keeps the spacing and the alignment from prev.
    const auto steppedOver = [&](int prev, int e) {
        return e + 1 < kept && gapOf(prev, e) < t.gapMin && inRange(prev, e + 1) &&
               std::abs(Axis::C1(labels[work[prev]]) - Axis::C1(labels[work[e + 1]])) <= t.offsetMax;
    };
    // A short vertical run whose gaps differ more than fivefold is no rule:
    // the strokes of words left-aligned in the cells of a column, a row
    // apart, line up as dots whose gaps alternate between the pieces of a
    // letter (a few pixels) and the rows' pitch (near the largest gap). A
    // drawn dotted or dashed rule keeps its pitch; a dot lost to a word or
    // a crossing rule doubles or triples a gap, and the rule is longer than
    // twice the least count where more are lost.
    // (A speck stepped over in the run gives no gap.)
    const auto Uneven = [&](int from, int to) {
        if (to - from >= 2 * t.countMin) return false;
        int narrowest = t.gapMax, widest = 0;
        for (int k = from; k + 1 < to; ++k) {
            if (!inRange(k, k + 1)) continue;
            narrowest = std::min(narrowest, gapOf(k, k + 1));
            widest = std::max(widest, gapOf(k, k + 1));
        }
        return widest > 5 * std::max(narrowest, 1);
    };
    // A short vertical run holding two dots or more at least three times as
    // tall as its shortest, and one shorter than that between its ends, is
    // no rule either: a tall narrow letter (a "1") at the same place in the
    // words of two or three rows, a row apart, chains with the dots of the
    // dotted rules between them (dotted 4644 at 200 dpi: 2x2, 5x11, 2x2, 5x11
    // and 2x2 labelling pixels, gaps of 23 to 25), and so do a serif face's
    // pieces, three and four times a dot's height (dotted 3448 at 200 dpi,
    // words in a serif face: 2x2, 6x6, 2x2, 6x8 and 2x2, gaps of 16 to 33);
    // the column split the cells of those rows. A drawn rule's dots or
    // dashes are alike; a crossing or a word joined to one makes it wider,
    // and a dash cut short at a run's end is left to the other checks.
    const auto Unalike = [&](int from, int to) {
        if (to - from >= 2 * t.countMin) return false;
        const auto height = [&](int k) { return Axis::A2(labels[work[k]]) - Axis::A1(labels[work[k]]) + 1; };
        int shortest = height(from);
        for (int k = from + 1; k < to; ++k) shortest = std::min(shortest, height(k));
        int tall = 0;
        bool lowInside = false;
        for (int k = from; k < to; ++k) {
            const bool high = height(k) >= 3 * shortest;
            tall += high;
            lowInside = lowInside || (!high && k > from && k + 1 < to);
        }
        return tall >= 2 && lowInside;
    };
    // A short vertical run holding two flat dots (twice as wide as tall,
    // four pixels wide or more) and no two others next to each other is no
    // rule: a column through a dashed grid meets a piece of a row rule's dash
    // at each row, and a letter of the word in each row between them chains
    // with those pieces (dashed 2002 at 200 dpi, words in real faces: 5x2,
    // 4x4, 4x2, 3x12 and 4x2 labelling pixels, gaps of 18 to 31), and the
    // column split the cells of those rows. A drawn vertical rule's own dots
    // or dashes are square or tall and follow one another; a crossing row
    // rule makes one of them wide now and then.
    const auto Crossed = [&](int from, int to) {
        if (to - from >= 2 * t.countMin) return false;
        int flat = 0;
        bool otherBefore = false;
        for (int k = from; k < to; ++k) {
            const LblRect& r = labels[work[k]];
            const int w = Axis::C2(r) - Axis::C1(r) + 1, h = Axis::A2(r) - Axis::A1(r) + 1;
            const bool isFlat = w >= 2 * h && w >= 4;
            if (!isFlat && otherBefore) return false;
            otherBefore = !isFlat;
            flat += isFlat;
        }
        return flat >= 2;
    };
    int out = 0;
    for (int s = 0; s < kept;) {
        int e = s + 1, prev = s;
        while (e < kept) {
            if (!inRange(prev, e)) {
                // A speck or a crossing rule's dot reaching back over the dot
                // before it, where the dot after it keeps the spacing from
                // that dot, stays in the run: ending the run there drops the
                // rest of the rule when that is shorter than the least count.
                if (!steppedOver(prev, e)) break;
                ++e;
                continue;
            }
            prev = e;
            ++e;
        }
        if (e - s >= t.countMin && !(std::is_same_v<Axis, Vertical> && (Uneven(s, e) || Unalike(s, e) || Crossed(s, e))))
            for (int k = s; k < e; ++k) index[out++] = work[k];
        s = e;
    }
    return out;
}

struct Box {
    int x1, y1, x2, y2;
    void Add(const LblRect& r) {
        x1 = std::min<int>(x1, r.x1), y1 = std::min<int>(y1, r.y1);
        x2 = std::max<int>(x2, r.x2), y2 = std::max<int>(y2, r.y2);
    }
};

// The line building shared by both directions; write(line, box, lastDot)
// writes one record and its side flag.
template <class Axis, class Write>
int BuildLines(const DotRule& t, const LblRect* labels, const int* dots, int n, int firstBox, DotBox* boxes,
               int32_t* ranges, Write write) {
    if (n <= 0) return 0;
    int lines = 0, begin = 0;
    Box box{labels[dots[0]].x1, labels[dots[0]].y1, labels[dots[0]].x2, labels[dots[0]].y2};
    const auto close = [&](int endPos) {
        ranges[2 * lines] = firstBox + begin;
        ranges[2 * lines + 1] = firstBox + endPos;
        write(lines, box, labels[dots[endPos]]);
        ++lines;
    };
    for (int k = 0; k < n; ++k) {
        const LblRect& r = labels[dots[k]];
        boxes[firstBox + k] = DotBox{r.x1, r.y1, r.x2, r.y2};
        if (k == 0) continue;
        const LblRect& p = labels[dots[k - 1]];
        const LblRect* before = k - 2 >= begin ? &labels[dots[k - 2]] : nullptr;
        if (Axis::A1(r) - Axis::A2(p) > t.gapMax || !LinesUp<Axis>(t, before, p, r)) {
            close(k - 1);
            begin = k;
            box = Box{r.x1, r.y1, r.x2, r.y2};
        } else {
            box.Add(r);
        }
    }
    close(n - 1);
    return lines;
}

}  // namespace

int chain_tate_dots(const DotThresholds& t, const LblRect* labels, int count, int* index, int* work, uint8_t* mark,
                    TateLine* lines, int firstBox, uint8_t* sides, int* used, DotBox* boxes, int32_t* ranges) {
    const int n = FindDots<Vertical>(t.v, false, labels, count, index, work, mark);
    *used = n;
    return BuildLines<Vertical>(t.v, labels, index, n, firstBox, boxes, ranges,
                                [&](int i, const Box& b, const LblRect& last) {
                                    TateLine& l = lines[i];
                                    std::memset(&l, 0, sizeof(l));
                                    l.left = b.x1;
                                    l.right = b.x2;
                                    l.number = i;
                                    l.topReach = std::max(b.y1 - t.v.endMargin, 0);
                                    l.bottomReach = b.y2 + t.v.endMargin;
                                    l.kind = 1;
                                    sides[i] = (b.x2 - last.x2) < (last.x1 - b.x1) ? 1 : 255;
                                });
}

int chain_yoko_dots(const DotThresholds& t, const LblRect* labels, int count, int* index, int* work, uint8_t* mark,
                    YokoLine* lines, int firstBox, uint8_t* sides, int* used, DotBox* boxes, int32_t* ranges) {
    const int n = FindDots<Horizontal>(t.h, true, labels, count, index, work, mark);
    *used = n;
    return BuildLines<Horizontal>(t.h, labels, index, n, firstBox, boxes, ranges,
                                  [&](int i, const Box& b, const LblRect& last) {
                                      YokoLine& l = lines[i];
                                      std::memset(&l, 0, sizeof(l));
                                      l.top = b.y1;
                                      l.bottom = b.y2;
                                      l.number = i;
                                      l.rightReach = b.x2 + t.h.endMargin;
                                      l.leftReach = std::max(b.x1 - t.h.endMargin, 0);
                                      l.usable = 1;
                                      l.kind = 1;
                                      sides[i] = (b.y2 - last.y2) < (last.y1 - b.y1) ? 1 : 255;
                                  });
}
