// The memo extraction of a data area: the character boxes are grouped into
// text lines, lines more than twice as tall as their tallest character are
// split into their rows along the rows' slant, small marks low in a line
// are dropped, and each line is judged regular print (even centres or
// bottoms, pitch and heights, or mostly confident recognition) or not.
#include "ocr/Lineexe/FieldServices.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kMemoMaxComponents = 2500, kMemoMaxLines = 300, kMemoMaxMembers = 200, kMemoLimit = 3000;

struct MemoMember {
    int32_t centre;
    int32_t root;
    uint16_t index;
};

struct MemoSortEntry {
    MemoComponent* c;
    uint32_t key;
};

// In-place heap sort of entries[first..last] by key, ascending (keys as
// unsigned numbers).
void memo_heap_sort(int first, int last, MemoSortEntry* entries) {
    if (last <= first) return;
    MemoSortEntry* a = entries + first;
    const int n = last - first + 1;
    auto sift = [&](int root, int end) {
        while (2 * root + 1 < end) {
            int child = 2 * root + 1;
            if (child + 1 < end && a[child + 1].key > a[child].key) ++child;
            if (a[root].key >= a[child].key) return;
            std::swap(a[root], a[child]);
            root = child;
        }
    };
    for (int i = n / 2 - 1; i >= 0; --i) sift(i, n);
    for (int end = n - 1; end > 0; --end) {
        std::swap(a[0], a[end]);
        sift(0, end);
    }
}

struct MemoSpread {
    double s, t;
};

// Spread of values against the most frequent one (the nearer of the two
// most frequent from 10 values on) and the spread of the most frequent bins
// before the one that brings their count above 10 (100 below 10 values).
// NaN for no value. At most kMemoMaxMembers values (one line's members).
MemoSpread memo_value_spread(const int* values, int n) {
    if (n <= 0) return {std::numeric_limits<double>::quiet_NaN(), 100.0};
    // The bins with values, in value order, then in the order the exchange
    // sort of all bins by count leaves them (empty bins never move ahead of
    // filled ones, and do not change the filled ones' order).
    int sorted[kMemoMaxMembers];
    std::copy(values, values + n, sorted);
    std::sort(sorted, sorted + n);
    struct Bin {
        int value, count;
    } bins[kMemoMaxMembers];
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (k && bins[k - 1].value == sorted[i]) ++bins[k - 1].count;
        else bins[k++] = {sorted[i], 1};
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j)
            if (bins[j].count > bins[i].count) std::swap(bins[i], bins[j]);
    const double m1 = bins[0].value, m2 = k > 1 ? bins[1].value : 0.0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double d1 = (values[i] - m1) * (values[i] - m1), d2 = (values[i] - m2) * (values[i] - m2);
        sum += n < 10 ? d1 : std::min(d1, d2);
    }
    MemoSpread r{std::sqrt(sum / n), 100.0};
    if (n >= 10) {
        // The bin whose count brings the total above 10 is counted but its
        // distance is not; with exactly 10 values no bin does, and all count.
        int total = 0;
        double squares = 0;
        for (int i = 0; i < k; ++i) {
            total += bins[i].count;
            if (total > 10) break;
            squares += (m1 - bins[i].value) * (m1 - bins[i].value);
        }
        r.t = std::sqrt(squares / total);
    }
    return r;
}

// Slope (x 1000) of the regression of y on x; false when x does not vary.
bool memo_fit_line(const int* x, const int* y, int n, int* slope) {
    if (n <= 0) return false;
    long long sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) sx += x[i], sy += y[i];
    const long long mx = sx / n, my = sy / n;
    long long num = 0, den = 0;
    for (int i = 0; i < n; ++i) num += (y[i] - my) * (x[i] - mx), den += (x[i] - mx) * (x[i] - mx);
    if (den == 0) return false;
    *slope = static_cast<int>(1000 * num / den);
    return true;
}

int MemoCentreX(const MemoComponent& c) { return (c.x1 + c.x2) / 2; }
int MemoCentreY(const MemoComponent& c) { return (c.y1 + c.y2) / 2; }

// The slope of a tall line's rows, fitted through its top or bottom band
// (the one with more members, the top one on a tie). x and y are scratch
// arrays of n entries.
bool memo_line_slope(const MemoSortEntry* e, int n, int ytop, int ybot, int hmax, int* x, int* y, int* slope) {
    for (int i = 0; i < n; ++i) x[i] = MemoCentreX(*e[i].c), y[i] = MemoCentreY(*e[i].c);
    int top = 0, bottom = 0;
    while (top < n && y[top] < ytop + hmax) ++top;
    while (bottom < n && y[n - 1 - bottom] > ybot - hmax) ++bottom;
    if (top >= bottom) return memo_fit_line(x, y, top, slope);
    return memo_fit_line(x + (n - bottom), y + (n - bottom), bottom, slope);
}

// Splits one line into rows of its de-skewed tops.
void memo_split_rows(MemoSortEntry* e, int n, int slope, int hmax) {
    for (int i = 0; i < n; ++i) {
        const MemoComponent& c = *e[i].c;
        e[i].key = static_cast<uint32_t>(c.y1 - slope * MemoCentreX(c) / 1000);
    }
    memo_heap_sort(0, n - 1, e);
    int c = static_cast<int32_t>(e[0].key), d = c + e[0].c->y2 - e[0].c->y1;
    for (int i = 1; i < n; ++i) {
        const int top = static_cast<int32_t>(e[i].key), height = e[i].c->y2 - e[i].c->y1;
        if (top < d || d - c < (8 * hmax) / 10) {
            c = std::min(c, top), d = std::max(d, top + height);
            continue;
        }
        for (int j = i; j < n; ++j) e[j].c->parent = e[i].c->id;
        c = top, d = top + height;
    }
}

// entries holds count records, x and y count entries each (scratch).
void memo_sepline(MemoComponent* comps, int count, MemoSortEntry* entries, int* x, int* y) {
    for (int i = 1; i <= count; ++i)
        entries[i - 1] = {&comps[i], static_cast<uint32_t>(comps[i].parent) << 16 | comps[i].y1};
    memo_heap_sort(0, count - 1, entries);
    for (int start = 0; start < count;) {
        int end = start;
        while (end < count && entries[end].c->parent == entries[start].c->parent) ++end;
        const int n = end - start;
        if (n > 4) {
            int hmax = 0, ytop = INT32_MAX, ybot = INT32_MIN;
            for (int i = start; i < end; ++i) {
                const MemoComponent& c = *entries[i].c;
                hmax = std::max(hmax, c.y2 - c.y1), ytop = std::min<int>(ytop, c.y1), ybot = std::max<int>(ybot, c.y2);
            }
            int slope = 0;
            if (2 * hmax < ybot - ytop && memo_line_slope(&entries[start], n, ytop, ybot, hmax, x, y, &slope))
                memo_split_rows(&entries[start], n, slope, hmax);
        }
        start = end;
    }
}

int memo_classify_line(const MemoComponent* comps, const MemoMember* members, MemoLine& line, int modal) {
    const int n = line.count;
    if (n <= 4) {
        line.kind = 0;
        return 0;
    }
    int mids[kMemoMaxMembers], bottoms[kMemoMaxMembers], heights[kMemoMaxMembers], pitches[kMemoMaxMembers];
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const MemoComponent& c = comps[members[i].index];
        if (MemoCentreX(c) >= kMemoLimit || MemoCentreY(c) >= kMemoLimit) return 48;
        if (c.y2 >= kMemoLimit) return 49;
        mids[i] = MemoCentreY(c), bottoms[i] = c.y2;
        const int h = c.y2 - c.y1 + 1, w = c.x2 - c.x1 + 1;
        if (h >= kMemoLimit) return 50;
        const bool aside = static_cast<double>(w) / h > 3.5 || (w <= modal / 4 && (h <= modal / 4 || h > modal / 2));
        if (!aside) heights[kept++] = h;
        if (i) {
            pitches[i - 1] = std::abs(members[i].centre - members[i - 1].centre);
            if (pitches[i - 1] >= kMemoLimit) return 51;
        }
    }
    const MemoSpread mid = memo_value_spread(mids, n), bottom = memo_value_spread(bottoms, n);
    const MemoSpread height = memo_value_spread(heights, kept), pitch = memo_value_spread(pitches, n - 1);
    line.kind = ((mid.s < 3.0 || bottom.s < 3.0) && pitch.s < 10.0 && height.s < 3.3) ||
                        (height.t < 1.0 && height.s < 5.0)
                    ? 1
                    : 0;
    return 0;
}

}  // namespace

int memo_extract(int count, MemoComponent* comps, MemoLine** lines_out, int* line_count_out) {
    if (lines_out) *lines_out = nullptr;
    if (line_count_out) *line_count_out = 0;
    count = static_cast<uint16_t>(count);
    if (count >= kMemoMaxComponents) return 16;
    if (count > 0 && !comps) return 1;
    auto* members = static_cast<MemoMember*>(OCR_MALLOC(sizeof(MemoMember) * kMemoMaxLines * kMemoMaxMembers));
    auto* lines = static_cast<MemoLine*>(OCR_CALLOC(kMemoMaxLines, sizeof(MemoLine)));
    auto* centres = static_cast<uint16_t*>(OCR_CALLOC(kMemoMaxComponents, sizeof(uint16_t)));
    auto* boxes = static_cast<uint16_t*>(OCR_MALLOC(sizeof(uint16_t) * 4 * (static_cast<size_t>(count) + 1)));
    // The line splitting's sort entries and its band centres.
    const size_t slots = static_cast<size_t>(count > 0 ? count : 1);
    auto* entries = static_cast<MemoSortEntry*>(OCR_MALLOC(sizeof(MemoSortEntry) * slots));
    auto* band = static_cast<int*>(OCR_MALLOC(sizeof(int) * 2 * slots));
    int made = 0, rc = 0;
    if (!members || !lines || !centres || !entries || !band) rc = 1;
    // memo_modal_height
    int modal = 0;
    if (!rc) {
        int histogram[kMemoLimit] = {};
        int best = 0;
        for (int i = 1; i <= count && !rc; ++i) {
            const int w = comps[i].x2 - comps[i].x1 + 1, h = comps[i].y2 - comps[i].y1 + 1;
            if (w >= kMemoLimit || h >= kMemoLimit || w <= 0 || h <= 0) rc = 112;
            else ++histogram[h];
        }
        for (int h = 0; h < kMemoLimit && !rc; ++h)
            if (histogram[h] > best) best = histogram[h], modal = h;
    }
    const int margin = modal / 2;
    // memo_util: group boxes that come within the margin across and touch
    // up and down, widening the root's box, then give the boxes back.
    if (!rc && !boxes) rc = 144;
    if (!rc) {
        for (int i = 1; i <= count; ++i) {
            const MemoComponent& c = comps[i];
            boxes[4 * i] = c.x1, boxes[4 * i + 1] = c.y1, boxes[4 * i + 2] = c.x2, boxes[4 * i + 3] = c.y2;
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (int f = 1; f < count; ++f) {
                MemoComponent& a = comps[f];
                if (a.parent != f) continue;
                for (int g = f + 1; g <= count; ++g) {
                    MemoComponent& b = comps[g];
                    if (b.parent != g) continue;
                    if (b.x1 - margin <= a.x2 + margin && a.x1 - margin <= b.x2 + margin && b.y1 - 1 <= a.y2 + 1 &&
                        a.y1 - 1 <= b.y2 + 1) {
                        a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1);
                        a.x2 = std::max(a.x2, b.x2), a.y2 = std::max(a.y2, b.y2);
                        b.parent = f;
                        merged = true;
                    }
                }
            }
        }
        for (int i = 1; i <= count; ++i) {
            int r = comps[i].parent;
            while (r >= 1 && r <= count && comps[r].parent != r) r = comps[r].parent;
            comps[i].parent = r;
        }
        for (int i = 1; i <= count; ++i)
            if (comps[i].parent == i) centres[i] = static_cast<uint16_t>(MemoCentreY(comps[i]));
        for (int i = 1; i <= count; ++i) {
            MemoComponent& c = comps[i];
            c.x1 = boxes[4 * i], c.y1 = boxes[4 * i + 1], c.x2 = boxes[4 * i + 2], c.y2 = boxes[4 * i + 3];
        }
    }
    if (!rc) {
        memo_sepline(comps, count, entries, band, band + slots);
        // memo_drop_marks
        for (int i = 1; i <= count; ++i) {
            MemoComponent& c = comps[i];
            if (c.id && centres[c.parent] < c.y1 && c.y2 - c.y1 + 1 < margin) c.id = 0;
        }
        // memo_collect_lines
        for (int r = 1; r <= count && !rc; ++r) {
            if (comps[r].parent != r) continue;
            if (made == kMemoMaxLines) {
                rc = 80;
                break;
            }
            MemoLine& line = lines[made];
            MemoMember* m = members + made * kMemoMaxMembers;
            line = {0, 0, 0xFFFF, 0xFFFF, 0, 0};
            ++made;
            for (int i = 1; i <= count; ++i) {
                const MemoComponent& c = comps[i];
                if (c.parent != r || c.id != i) continue;
                if (line.count == kMemoMaxMembers) {
                    rc = 81;
                    break;
                }
                m[line.count++] = {MemoCentreX(c), r, static_cast<uint16_t>(i)};
                line.x1 = std::min(line.x1, c.x1), line.y1 = std::min(line.y1, c.y1);
                line.x2 = std::max(line.x2, c.x2), line.y2 = std::max(line.y2, c.y2);
            }
            std::stable_sort(m, m + line.count,
                             [](const MemoMember& a, const MemoMember& b) { return a.centre < b.centre; });
        }
    }
    // memo_classify_lines, then memo_kind_by_confidence.
    for (int l = 0; l < made && !rc; ++l) rc = memo_classify_line(comps, members + l * kMemoMaxMembers, lines[l], modal);
    for (int l = 0; l < made && !rc; ++l) {
        MemoLine& line = lines[l];
        if (line.kind != 0) continue;
        int sure = 0;
        for (int i = 0; i < line.count; ++i) sure += comps[members[l * kMemoMaxMembers + i].index].result[1] < 1500;
        line.kind = line.count > 0 && 2 * sure >= line.count ? 1 : 2;
    }
    if (lines_out && made > 0) {
        auto* out = static_cast<MemoLine*>(OCR_MALLOC(sizeof(MemoLine) * static_cast<size_t>(made)));
        if (out) {
            std::memcpy(out, lines, sizeof(MemoLine) * static_cast<size_t>(made));
            *lines_out = out;
            if (line_count_out) *line_count_out = made;
        } else if (!rc) {
            rc = 1;
        }
    }
    OCR_FREE(members);
    OCR_FREE(lines);
    OCR_FREE(centres);
    OCR_FREE(boxes);
    OCR_FREE(entries);
    OCR_FREE(band);
    return rc;
}
