/*
 * Scales the dot tuning fields into one shared struct and does the small measuring, sorting and
 * splitting work on vertical dotted lines. A line is a pair of inclusive indices in ranges,
 * pointing into the box array. The sorts therefore reorder line numbers and leave boxes and ranges
 * untouched. dotted_split_groups reads its least dot count from the shared struct, as
 * WorkingDotThresholds does its fields, so dotted_line_scale_thresholds has to run before either.
 * The end extension looks at the page's pixels and changes only the lines' reaches.
 */
#include "ocr/tableocr/gen1/DottedLineSupport.h"

#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <climits>
#include <utility>

DottedWorkThresholds g_dottedWork;

void dotted_line_scale_thresholds(int r) {
    const TableTuningParams& p = g_tableTuning;
    const bool scale = r > 200;
    // Multiplies before dividing and drops the fraction: at r = 300 a 9 becomes 2700 / 200 = 13,
    // while at r = 200 or less it stays 9.
    const auto s = [&](int v) { return scale ? v * r / 200 : v; };
    DottedWorkThresholds& w = g_dottedWork;
    w.hDotWidthMax = s(p.hDotWidthMax), w.hDotWidthMin = s(p.hDotWidthMin);
    w.hDotHeightMax = s(p.hDotHeightMax), w.hDotHeightMin = s(p.hDotHeightMin);
    w.hGapMax = s(p.hGapMax), w.hGapMin = s(p.hGapMin), w.hOffsetMax = s(p.hOffsetMax);
    w.hDotCountMin = p.hDotCountMin;
    w.hClipLengthMin = s(p.hClipLengthMin), w.hEndMargin = s(p.hEndMargin);
    w.vDotWidthMax = s(p.vDotWidthMax), w.vDotWidthMin = s(p.vDotWidthMin);
    w.vDotHeightMax = s(p.vDotHeightMax), w.vDotHeightMin = s(p.vDotHeightMin);
    w.vGapMax = s(p.vGapMax), w.vGapMin = s(p.vGapMin), w.vOffsetMax = s(p.vOffsetMax);
    w.vDotCountMin = p.vDotCountMin;
    w.vClipLength2 = s(p.vClipLength2), w.vEndMargin = s(p.vEndMargin);
    w.amitenMargin = s(9);
    w.neighbourReach = s(24);
}

DotThresholds WorkingDotThresholds() {
    const DottedWorkThresholds& w = g_dottedWork;
    // Filled by position, horizontal set first, so the order here must follow the field order of
    // DotThresholds. The clip lengths, amitenMargin and neighbourReach are not passed on.
    return DotThresholds{{w.hDotWidthMax, w.hDotWidthMin, w.hDotHeightMax, w.hDotHeightMin, w.hGapMax, w.hGapMin,
                          w.hOffsetMax, w.hDotCountMin, w.hEndMargin},
                         {w.vDotWidthMax, w.vDotWidthMin, w.vDotHeightMax, w.vDotHeightMin, w.vGapMax, w.vGapMin,
                          w.vOffsetMax, w.vDotCountMin, w.vEndMargin}};
}

void dotted_extend_tate_ends(const uint8_t* page, int width, int height, const DotBox* boxes, TateLine* lines,
                             int count, const int32_t* ranges) {
    // Rows are padded to whole bytes: a width of 17 takes 3.
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    const auto black = [&](int x, int y) { return tbl_bit(page + stride * y, x); };
    for (int i = 0; i < count; ++i) {
        TateLine& l = lines[i];
        const DotBox& first = boxes[ranges[2 * i]];
        const DotBox& last = boxes[ranges[2 * i + 1]];
        // Upwards from above the top, over twice the first dot's height.
        {
            const int half = (first.x2 - first.x1 + 1) / 2, h = first.y2 - first.y1 + 1;
            const int x0 = std::max(0, first.x1 - half), x1 = std::min(width - 1, first.x2 + half);
            // With topReach at 0, from is -1 and to is 0, so no row is read above the page.
            const int from = l.topReach - 1, to = std::max(0, l.topReach - 2 * h);
            // Each column stops at its first black pixel going up, and the highest of these hits
            // wins. With topReach 100 and h 4, rows 99 to 92 are searched; hits at 97 and 94 give
            // 94. INT_MAX means no hit, and the reach stays.
            int best = INT_MAX;
            for (int x = x0; x <= x1; ++x)
                for (int y = from; y >= to; --y)
                    if (black(x, y)) {
                        best = std::min(best, y);
                        break;
                    }
            if (best != INT_MAX) l.topReach = best;
        }
        {
            const int half = (last.x2 - last.x1 + 1) / 2, h = last.y2 - last.y1 + 1;
            const int x0 = std::max(0, last.x1 - half), x1 = std::min(width - 1, last.x2 + half);
            const int from = l.bottomReach + 1, to = std::min(height - 1, l.bottomReach + 2 * h);
            int best = INT_MIN;
            for (int x = x0; x <= x1; ++x)
                for (int y = from; y <= to; ++y)
                    if (black(x, y)) {
                        best = std::max(best, y);
                        break;
                    }
            if (best != INT_MIN) l.bottomReach = best;
        }
    }
}

int dotted_pitch_height(const DotBox* boxes, const int32_t* ranges, int line, int* height, int* pitch) {
    const int a = ranges[2 * line], e = ranges[2 * line + 1];
    *height = 0;
    *pitch = 0;
    for (int k = a; k <= e; ++k) *height = std::max(*height, boxes[k].y2 - boxes[k].y1 + 1);
    if (e <= a) return -1;
    // The step runs from top to top, so it includes the dot itself: tops at 10, 16 and 24 give a
    // pitch of 8.
    for (int k = a; k < e; ++k) *pitch = std::max(*pitch, boxes[k + 1].y1 - boxes[k].y1);
    return 0;
}

namespace {

// The quicksort of the sorts: middle pivot, Hoare partition, the shorter
// side by recursion and the longer by iteration.
template <class Key>
void Sort(int first, int last, int* index, Key key) {
    while (first < last) {
        // The key is held by value because the swaps may move the pivot's entry. Both scans stop
        // on equal keys, which keeps them inside the range without a bounds test, but equal keys
        // may change order.
        const auto pivot = key(index[(first + last) / 2]);
        int i = first, j = last;
        while (i <= j) {
            while (key(index[i]) < pivot) ++i;
            while (pivot < key(index[j])) --j;
            if (i <= j) std::swap(index[i++], index[j--]);
        }
        // Recursing into the shorter side at most halves the range each time, so the depth stays
        // logarithmic even on bad splits.
        if (j - first < last - i) {
            Sort(first, j, index, key);
            first = i;
        } else {
            Sort(i, last, index, key);
            last = j;
        }
    }
}

}  // namespace

void dotted_sort_by_last(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges) {
    Sort(first, last, index, [&](int l) { return static_cast<int>(boxes[ranges[2 * l + 1]].y2); });
}

void dotted_sort_by_count(int first, int last, int* index, const DotBox*, const int32_t* ranges) {
    // One less than the number of dots, which sorts the same.
    Sort(first, last, index, [&](int l) { return ranges[2 * l + 1] - ranges[2 * l]; });
}

void dotted_sort_by_first(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges) {
    Sort(first, last, index, [&](int l) { return static_cast<int>(boxes[ranges[2 * l]].y1); });
}

int dotted_sort_by_count_then_first(int first, int last, int* index, const DotBox* boxes, const int32_t* ranges) {
    dotted_sort_by_count(first, last, index, boxes, ranges);
    // The sort is not stable, so each run of equal counts is sorted again by itself. An empty
    // range returns first.
    int s = first;
    while (s <= last) {
        const int n = ranges[2 * index[s] + 1] - ranges[2 * index[s]];
        int e = s;
        while (e + 1 <= last && ranges[2 * index[e + 1] + 1] - ranges[2 * index[e + 1]] == n) ++e;
        dotted_sort_by_first(s, e, index, boxes, ranges);
        s = e + 1;
    }
    return s;
}

int dotted_split_groups(const DotBox* boxes, const int32_t* ranges, int line, int a, int b, int32_t* groups) {
    const int first = ranges[2 * line], end = ranges[2 * line + 1];
    const int least = g_dottedWork.vDotCountMin;
    // The difference is one less than the pixel height, so a dot of a + 1 rows already counts as
    // tall.
    const auto tall = [&](int k) { return boxes[k].y2 - boxes[k].y1 >= a; };
    int kept = 0, k = first;
    while (k <= end && tall(k)) ++k;
    if (k > end) return 0;
    int start = k, lastDot = k;
    // No tall dot lies inside a group, so its indices are consecutive and their difference gives
    // the count.
    const auto close = [&] {
        if (lastDot - start + 1 >= least) {
            groups[2 * kept] = start;
            groups[2 * kept + 1] = lastDot;
            ++kept;
        }
    };
    bool open = true;
    for (++k; k <= end; ++k) {
        if (tall(k)) {
            if (open) close();
            // A tall dot always parts the groups, even when the short dots around it lie within b
            // of each other.
            open = false;
            continue;
        }
        if (!open) {
            start = lastDot = k;
            open = true;
            continue;
        }
        // With b = 10, a least count of 3 and tops 0, 8, 16, 30, the step of 14 closes dots 0..2
        // as a group; dot 3 alone is dropped at the end.
        if (boxes[k].y1 - boxes[lastDot].y1 > b) {
            close();
            start = lastDot = k;
            continue;
        }
        lastDot = k;
    }
    // After a trailing tall dot the group has already been closed, and closing again would list it
    // twice.
    if (open) close();
    return kept;
}
