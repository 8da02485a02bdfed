#include "ocr/Ryouiki/LineSplit.h"

#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// A cut of a line: the piece before it ends at `end`, the next starts at
// `start` (coordinates along the line).
struct Cut {
    int end, start;
};

// A piece of a line: its source line and its span along the line.
struct Piece {
    int line;
    int start, end;
    bool whole = false;  // a line that is not split keeps all of itself
};

int along_start(const CharBoxNode& c, bool h) { return h ? c.x : c.y; }
int along_size(const CharBoxNode& c, bool h) { return h ? c.width : c.height; }
bool tiny(const CharBoxNode& c) { return c.width <= 4 && c.height <= 4; }
int far_plus2(const CharBoxNode& c, bool h) { return along_start(c, h) + along_size(c, h) + 1; }

int dominant(const uint16_t* hist, uint16_t largest, uint16_t peak, int* error) {
    uint16_t lo = 0, hi = 0;
    return histogram_dominant_size(hist, largest, peak, &lo, &hi, error);
}

template <class Extent>
int histogram_of(int n, Extent extent, uint16_t** histogram, uint16_t* largest, uint16_t* peak) {
    int top = 0;
    for (int i = 0; i < n; ++i) top = std::max(top, std::min(extent(i), 0xFFFE));
    auto* h = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(top) + 1, sizeof(uint16_t)));
    if (!h) return 1;
    uint16_t p = 0;
    for (int i = 0; i < n; ++i) {
        const int e = extent(i);
        if (e >= 0 && e <= top && h[e] < 0xFFFF) p = std::max(p, ++h[e]);
    }
    *histogram = h;
    *largest = static_cast<uint16_t>(top);
    *peak = p;
    return 0;
}

// The pieces of one step, trimmed to their characters, as a new line array;
// the old lines are released. `keep_single`: a line of one character keeps
// it whatever its position. 0, or 1 when memory runs out (nothing changed).
int rebuild(TextLineNode** lines, int32_t* count, bool h, const std::vector<Piece>& pieces, bool keep_single) {
    TextLineNode* old = *lines;
    auto* fresh = static_cast<TextLineNode*>(OCR_CALLOC(pieces.empty() ? 1 : pieces.size(), sizeof(TextLineNode)));
    if (!fresh) return 1;
    int made = 0;
    std::vector<const CharBoxNode*> sorted;
    std::vector<const CharBoxNode*> inside;
    int current = -1;
    for (const Piece& p : pieces) {
        const TextLineNode& src = old[p.line];
        if (p.line != current) {
            current = p.line;
            sorted.clear();
            for (int c = 0; c < src.count; ++c) sorted.push_back(&src.chars[c]);
            std::stable_sort(sorted.begin(), sorted.end(), [h](const CharBoxNode* a, const CharBoxNode* b) {
                return along_start(*a, h) < along_start(*b, h);
            });
        }
        inside.clear();
        for (const CharBoxNode* c : sorted) {
            const int s = along_start(*c, h);
            if (p.whole || (keep_single && src.count == 1) || (s >= p.start && s + along_size(*c, h) + 1 <= p.end))
                inside.push_back(c);
        }
        if (inside.empty()) continue;
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(inside.size(), sizeof(CharBoxNode)));
        if (!chars) {
            for (int k = 0; k < made; ++k) OCR_FREE(fresh[k].chars);
            OCR_FREE(fresh);
            return 1;
        }
        const int n = static_cast<int>(inside.size());
        for (int k = 0; k < n; ++k) {
            chars[k] = *inside[k];
            chars[k].next = k + 1 < n ? &chars[k + 1] : nullptr;
            chars[k].prev = k ? &chars[k - 1] : nullptr;
        }
        TextLineNode& t = fresh[made++];
        t = src;
        t.chars = chars;
        t.count = static_cast<int16_t>(n);
        t.cands = nullptr;
        t.char_attr1 = t.char_attr2 = nullptr;
        (h ? t.x1 : t.y1) = static_cast<int16_t>(p.start);
        (h ? t.x2 : t.y2) = static_cast<int16_t>(p.end);
    }
    for (int k = 0; k < made; ++k) fresh[k].next = k + 1 < made ? &fresh[k + 1] : nullptr;
    for (int i = 0; i + 1 < *count; ++i) old[i].next = &old[i + 1];
    if (*count > 0) old[*count - 1].next = nullptr;
    free_text_lines(old);
    *lines = fresh;
    *count = made;
    return 0;
}

// The pieces of line i cut at `cuts` (its span grown by 2 at the far end).
void add_pieces(std::vector<Piece>& pieces, const TextLineNode& l, int i, bool h, std::vector<Cut>& cuts) {
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });
    cuts.erase(std::unique(cuts.begin(), cuts.end(),
                           [](const Cut& a, const Cut& b) { return a.start == b.start && a.end == b.end; }),
               cuts.end());
    int start = h ? l.x1 : l.y1;
    for (const Cut& c : cuts) {
        pieces.push_back({i, start, c.end});
        start = c.start;
    }
    pieces.push_back({i, start, (h ? l.x2 : l.y2) + 2});
}

// Appends the cuts at the gaps of a line wider than `threshold`, skipping a
// tiny character between two compared ones.
void gap_cuts(const TextLineNode& l, bool h, int threshold, std::vector<Cut>& cuts) {
    int c = 0;
    while (c + 1 < l.count) {
        int n = c + 1;
        if (tiny(l.chars[n])) {
            if (n + 1 >= l.count) break;
            ++n;
        }
        const CharBoxNode& a = l.chars[c];
        const CharBoxNode& b = l.chars[n];
        const int gap = along_start(b, h) - along_start(a, h) - along_size(a, h) - 1;
        if (gap > threshold) cuts.push_back({far_plus2(a, h), along_start(b, h)});
        c = n;
    }
}

// Appends the cuts between neighbouring characters that lie on both sides of
// a band [lo, hi] along the line.
void band_cuts(const TextLineNode& l, bool h, int lo, int hi, std::vector<Cut>& cuts) {
    for (int c = 0; c + 1 < l.count; ++c) {
        const CharBoxNode& a = l.chars[c];
        const CharBoxNode& b = l.chars[c + 1];
        if (along_start(a, h) < lo && along_start(b, h) > hi) cuts.push_back({far_plus2(a, h), along_start(b, h)});
    }
}

int split_at_gaps_h(TextLineNode** lines, int32_t* count) {
    TextLineNode* l = *lines;
    const int n = *count;
    uint16_t *hist = nullptr, largest = 0, peak = 0;
    if (line_length_histogram(l, n, 1, &hist, &largest, &peak)) return 1;
    int error = 0;
    const int Lw = dominant(hist, largest, peak, &error);
    OCR_FREE(hist);
    if (error) return 1;
    if (char_size_histogram(l, n, 1, &hist, &largest, &peak)) return 1;
    const int w = dominant(hist, largest, peak, &error);
    OCR_FREE(hist);
    if (error) return 1;
    const int threshold = 3 * ryoiki_adjusted_size(w) / 2;
    const int min_width = static_cast<int>(0.4 * Lw);
    std::vector<Piece> pieces;
    std::vector<Cut> cuts;
    for (int i = 0; i < n; ++i) {
        if (std::abs(l[i].x2 - l[i].x1) + 1 <= min_width) {
            pieces.push_back({i, l[i].x1, l[i].x2, true});
            continue;
        }
        cuts.clear();
        gap_cuts(l[i], true, threshold, cuts);
        add_pieces(pieces, l[i], i, true, cuts);
    }
    return rebuild(lines, count, true, pieces, false);
}

int split_at_gaps_v(TextLineNode** lines, int32_t* count, const LabelRect* ruled, int ruled_count) {
    TextLineNode* l = *lines;
    const int n = *count;
    uint16_t *hist = nullptr, largest = 0, peak = 0;
    if (char_size_histogram(l, n, 2, &hist, &largest, &peak)) return 1;
    int error = 0;
    const int h = dominant(hist, largest, peak, &error);
    OCR_FREE(hist);
    if (error) return 1;
    const int S = ryoiki_adjusted_size(h);
    std::vector<Piece> pieces;
    std::vector<Cut> cuts;
    for (int i = 0; i < n; ++i) {
        const TextLineNode& line = l[i];
        int size = S;
        if (line.count > 0) {
            int sum = 0;
            for (int c = 0; c < line.count; ++c) sum += line.chars[c].height;
            if (sum / line.count > S + 5) size = sum / line.count;
        }
        cuts.clear();
        gap_cuts(line, false, 5 * size / 3, cuts);
        for (int r = 0; ruled && r < ruled_count; ++r) {
            const LabelRect& k = ruled[r];
            if (line.y1 < k.y1 && k.y2 < line.y2 &&
                ((k.x1 <= line.x1 && line.x1 < k.x2) || (k.x1 < line.x2 && line.x2 <= k.x2)))
                band_cuts(line, false, k.y1, k.y2, cuts);
        }
        add_pieces(pieces, line, i, false, cuts);
    }
    return rebuild(lines, count, false, pieces, true);
}

// Separator split: kind 5 (vertical) separators across horizontal lines,
// kind 4 across vertical ones.
int split_at_separators(TextLineNode** lines, int32_t* count, bool h, const SeparatorSet& seps) {
    const uint16_t kind = h ? 5 : 4;
    bool any = false;
    for (int s = 0; s < seps.count; ++s) any = any || seps.entries[s].kind == kind;
    if (!any) return 0;
    TextLineNode* l = *lines;
    std::vector<Piece> pieces;
    std::vector<Cut> cuts;
    for (int i = 0; i < *count; ++i) {
        const TextLineNode& line = l[i];
        cuts.clear();
        for (int s = 0; s < seps.count; ++s) {
            const SeparatorEntry& e = seps.entries[s];
            if (e.kind != kind) continue;
            const bool acts = h ? line.x1 < e.x1 && e.x2 < line.x2 &&
                                      ((e.y1 < line.y1 && line.y1 < e.y2) || (e.y1 < line.y2 && line.y2 <= e.y2))
                                : line.y1 < e.y1 && e.y2 < line.y2 &&
                                      ((e.x1 <= line.x1 && line.x1 < e.x2) || (e.x1 < line.x2 && line.x2 <= e.x2));
            if (acts) band_cuts(line, h, h ? e.x1 : e.y1, h ? e.x2 : e.y2, cuts);
        }
        add_pieces(pieces, line, i, h, cuts);
    }
    return rebuild(lines, count, h, pieces, false);
}

}  // namespace

int ryoiki_adjusted_size(int s) {
    if (s < 5) return 4 * s;
    if (s < 14) return 2 * s + 10;
    return s;
}

int line_length_histogram(const TextLineNode* lines, int count, int direction, uint16_t** histogram,
                          uint16_t* largest, uint16_t* peak) {
    return histogram_of(
        count,
        [&](int i) {
            return direction == 1 ? std::abs(lines[i].x2 - lines[i].x1) + 1 : std::abs(lines[i].y2 - lines[i].y1) + 1;
        },
        histogram, largest, peak);
}

int char_size_histogram(const TextLineNode* lines, int count, int direction, uint16_t** histogram,
                        uint16_t* largest, uint16_t* peak) {
    std::vector<int> sizes;
    try {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < lines[i].count; ++c)
                sizes.push_back(direction == 1 ? lines[i].chars[c].width : lines[i].chars[c].height);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return histogram_of(static_cast<int>(sizes.size()), [&](int i) { return sizes[i]; }, histogram, largest, peak);
}

int ryoiki_split_lines(TextLineNode** lines, int32_t* count, int direction, const SeparatorSet* separators,
                       const LabelRect* ruled, int ruled_count, LineOrder* order) {
    if (*count <= 0 || !*lines) {
        order->leading = 0;
        order->group_count = 0;
        order->trailing = 0;
        return -1;
    }
    const bool h = direction == 1;
    int rc = 0;
    try {
        rc = h ? split_at_gaps_h(lines, count) : split_at_gaps_v(lines, count, ruled, ruled_count);
        if (rc == 0 && *count > 0 && separators && separators->count > 0)
            rc = split_at_separators(lines, count, h, *separators);
    } catch (const std::bad_alloc&) {
        rc = 1;
    }
    if (rc) {
        order->leading = static_cast<uint16_t>(*count);
        order->group_count = 0;
        order->trailing = 0;
        return rc;
    }
    newryouiki_line_boxes(*lines, *count, direction);
    auto* sizes = static_cast<uint16_t*>(OCR_CALLOC(*count > 0 ? *count : 1, sizeof(uint16_t)));
    if (!sizes) return 1;
    uint16_t leading = 0, groups = 0, trailing = 0;
    rc = newryouiki_order_lines(lines, count, direction, &leading, &groups, sizes, &trailing);
    if (rc) {
        OCR_FREE(sizes);
        return rc == 8 ? 0 : rc;
    }
    OCR_FREE(order->sizes);
    order->leading = leading;
    order->group_count = groups;
    order->sizes = sizes;
    order->trailing = trailing;
    return 0;
}
