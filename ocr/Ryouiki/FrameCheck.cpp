/*
 * Decides which candidate areas hold running text and sorts them into a text and a non-text list.
 * For each candidate the components inside it are collected and merged to their outer rectangles,
 * with a lone frame peeled off first; these are chained into lines, which are judged by their
 * thickness and by how even their character sizes are. The test applied depends on the box size
 * and the number of thick lines. A failing step ends the whole run with its code, while a
 * candidate without usable lines simply counts as non-text.
 */
#include "ocr/Ryouiki/FrameCheck.h"

#include "ocr/Lineexe/LineBuild.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Lineexe/TextDirection.h"
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/tools/TextLines.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr int kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8;

struct Box {
    int x1, y1, x2, y2;
};

// Whether a component lies inside the box: strictly, or touching a side
// whose edge bit is clear when the box has edge flags at all.
bool inside_box(const LabelRect& r, const Box& b, int flags) {
    // With only the top bit set, a component starting exactly at the box's left edge is accepted
    // and one starting at its top edge is not; with flags 0 neither is. low marks the left and top
    // sides, where inside means the larger coordinate.
    auto side = [flags](int inner, int outer, int bit, bool low) {
        if (low ? inner > outer : inner < outer) return true;
        return inner == outer && flags != 0 && !(flags & bit);
    };
    return side(r.x1, b.x1, kEdgeLeft, true) && side(r.y1, b.y1, kEdgeTop, true) &&
           side(r.x2, b.x2, kEdgeRight, false) && side(r.y2, b.y2, kEdgeBottom, false);
}

// Releases the line records of the check.
struct Lines {
    TextLineNode* nodes = nullptr;
    // Stays 0 until the characters have been filled in, so an earlier exit frees only the node
    // array.
    int count = 0;
    ~Lines() {
        if (!nodes) return;
        for (int i = 0; i < count; ++i) OCR_FREE(nodes[i].chars);
        OCR_FREE(nodes);
    }
};

struct Rects {
    LabelRect* p = nullptr;
    ~Rects() { OCR_FREE(p); }
};

int along(const CharBoxNode& c, bool h) { return h ? c.width : c.height; }
int cross(const TextLineNode& l, bool h) { return h ? l.y2 - l.y1 + 1 : l.x2 - l.x1 + 1; }
// 20 and 29 are alike (1.45), 20 and 30 are not. Extents must be positive, as the smaller one is
// the divisor.
bool alike(int a, int b) { return static_cast<double>(std::max(a, b)) / std::min(a, b) < 1.5; }

// Characters of the line sorted along it, their count of tiny ones (size 4
// or less) and of regular neighbour pairs: `signed_step` counts a pair when
// the next size minus this one is below 10, else when they differ by less
// than 10. Regular when the pairs exceed n / 3 (n > 6) or n - 3.
bool regular_line(const TextLineNode& l, bool h, bool signed_step) {
    std::vector<std::pair<int, int>> order;
    for (int c = 0; c < l.count; ++c) order.push_back({h ? l.chars[c].x : l.chars[c].y, along(l.chars[c], h)});
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int tinies = 0, pairs = 0;
    for (size_t k = 0; k + 1 < order.size(); ++k) {
        const int s = order[k].second, next = order[k + 1].second;
        if (s <= 4) {
            ++tinies;
            continue;
        }
        const int d = next - s;
        // Sizes 40 then 12 give -28, which counts in the signed form only.
        if (signed_step ? d < 10 : (d < 10 && d > -10)) ++pairs;
    }
    const int n = l.count - tinies;
    // Ten characters without tiny ones need 4 pairs (10 / 3 is 3), six need 4 of their 5, and
    // three need just 1.
    return n > 6 ? n / 3 < pairs : n - 3 < pairs;
}

int single_line_test(const std::vector<const TextLineNode*>& lines, bool h) {
    const TextLineNode& l = *lines.front();
    if (l.count < 3) return 0;
    return regular_line(l, h, true);
}

int few_lines_test(const std::vector<const TextLineNode*>& lines, bool h) {
    const size_t n = lines.size();
    if (n == 2) {
        const int a = cross(*lines[0], h), b = cross(*lines[1], h);
        if (alike(a, b)) return 1;
        // Very unequal lines, such as 21 and 421 thick, also pass: more than 20 times apart and
        // both above 20.
        return (a > 20 * b || b > 20 * a) && a > 20 && b > 20;
    }
    if (n < 3 || n > 5) return 0;
    int alike_pairs = 0;
    for (size_t k = 0; k + 1 < n; ++k) alike_pairs += alike(cross(*lines[k], h), cross(*lines[k + 1], h));
    if (alike_pairs <= 1) return 0;
    const TextLineNode* most = lines[0];
    for (const TextLineNode* l : lines)
        if (l->count > most->count) most = l;
    if (most->count <= 1) return 0;
    return regular_line(*most, h, false);
}

int many_lines_test(const std::vector<const TextLineNode*>& lines, bool h) {
    int pairs = 0;
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        const int a = cross(*lines[k], h), b = cross(*lines[k + 1], h);
        if (a > 15 && b > 15 && alike(a, b)) ++pairs;
    }
    return pairs >= 3;
}

// Lines narrower (horizontal) or shorter (vertical) than 40 pixels lose
// their characters and get the box {0, 0, 1, 1}; the lines are sorted by
// top (horizontal) or right edge from the right (vertical) and relinked.
// The remaining lines in that order.
std::vector<const TextLineNode*> frame_drop_short_lines(TextLineNode* lines, int count, bool h) {
    for (int i = 0; i < count; ++i) {
        TextLineNode& l = lines[i];
        // The difference leaves out the closing pixel, so a line spanning 40 pixels is dropped and
        // 41 is the shortest that stays.
        if ((h ? l.x2 - l.x1 : l.y2 - l.y1) < 40) {
            OCR_FREE(l.chars);
            // The Lines destructor frees chars again at the end, so the pointer has to be cleared.
            l.chars = nullptr;
            l.count = 0;
            l.x1 = l.y1 = 0;
            l.x2 = l.y2 = 1;
        }
    }
    // Sorting moves whole records, so the next pointers are rebuilt and the kept pointers taken
    // only afterwards.
    std::stable_sort(lines, lines + count, [h](const TextLineNode& a, const TextLineNode& b) {
        return h ? a.y1 < b.y1 : a.x2 > b.x2;
    });
    std::vector<const TextLineNode*> kept;
    for (int i = 0; i < count; ++i) {
        lines[i].next = i + 1 < count ? &lines[i + 1] : nullptr;
        if (lines[i].count > 0) kept.push_back(&lines[i]);
    }
    return kept;
}

// Whether the candidate box holds running text; its outer rectangles (kept
// unblanked) in *outer when it does. 0 or a failed step's code.
int check_candidate(const LabelRect* components, uint16_t count, Box& box, int flags, int direction_mode,
                    int resolution, int width, int height, int max_nesting, bool* text,
                    std::vector<LabelRect>& outer) {
    *text = false;
    // Boxes without edge flags need a mean extent of 1500: 1400 by 1500 gives 1450 and is turned
    // down before its contents are looked at.
    if (flags == 0 && ((box.x2 - box.x1 + 1) + (box.y2 - box.y1 + 1)) / 2 < 1500) return 0;
    std::vector<LabelRect> in;
    Rects merged;
    uint16_t m = 0;
    for (int steps = 0;; ++steps) {
        in.clear();
        for (uint16_t i = 0; i < count; ++i)
            if (inside_box(components[i], box, flags)) in.push_back(components[i]);
        if (in.empty()) return 0;
        OCR_FREE(merged.p);
        merged.p = static_cast<LabelRect*>(OCR_CALLOC(in.size(), sizeof(LabelRect)));
        if (!merged.p) return 1;
        if (int rc = nest2d_merge_nested(in.data(), static_cast<uint16_t>(in.size()), &merged.p, &m)) return rc;
        // A single outer rectangle is treated as a frame: the box shrinks to it and the search
        // repeats within, at most max_nesting times. The caller stores the shrunken box, even for
        // a candidate that turns out not to be text.
        if (m == 1 && steps < max_nesting) {
            box = {merged.p[0].x1, merged.p[0].y1, merged.p[0].x2, merged.p[0].y2};
            continue;
        }
        break;
    }
    if (m == 0) return 0;

    uint16_t* hist = nullptr;
    uint16_t largest = 0, peak = 0;
    if (int rc = size_histogram_rects_min16(merged.p, m, &hist, &largest, &peak, kHistogramHeights)) return rc;
    uint16_t lo = 0, hi = 0;
    int error = 0;
    const int J = histogram_dominant_size(hist, largest, peak, &lo, &hi, &error);
    OCR_FREE(hist);
    if (error) return 1;
    outer.assign(merged.p, merged.p + m);
    for (uint16_t i = 0; i < m; ++i) {
        const LabelRect& r = merged.p[i];
        // With J 30, a rectangle whose two extents add up to more than 120 is blanked. Blanking
        // instead of removing keeps the rectangles in step with the m neighbour records.
        if ((r.x2 - r.x1) + (r.y2 - r.y1) > 4 * J) merged.p[i] = LabelRect{};
    }

    auto* records = static_cast<BoxNeighbours*>(OCR_CALLOC(m, sizeof(BoxNeighbours)));
    if (!records) return 1;
    struct RecordsGuard {
        BoxNeighbours* p;
        ~RecordsGuard() { OCR_FREE(p); }
    } records_guard{records};
    if (int rc = neighbours_build_grid(merged.p, m, records, J, width, height)) return rc;
    // Mode 0 gives direction 1 (horizontal), mode 1 gives 2 (vertical), and mode 2 lets the
    // rectangles decide.
    int direction = direction_mode + 1;
    if (direction_mode == 2) {
        direction = detect_o_text_direction(records, merged.p, m, J, &error);
        if (error) return direction ? direction : error;
    }
    std::vector<uint16_t> numbers(kLineNumberCapacity);
    int32_t line_count = 0;
    if (int rc = search_line_build_lines(records, m, direction, numbers.data(), &line_count)) return rc;
    if (line_count <= 0) return 0;

    Lines lines;
    lines.nodes = static_cast<TextLineNode*>(OCR_CALLOC(line_count, sizeof(TextLineNode)));
    if (!lines.nodes) return 1;
    if (int rc = tools_fill_line_chars(records, merged.p, m, numbers.data(), line_count, lines.nodes,
                                       static_cast<int16_t>(direction)))
        return rc;
    lines.count = line_count;
    const bool h = direction == 1;
    const std::vector<const TextLineNode*> kept = frame_drop_short_lines(lines.nodes, line_count, h);
    if (kept.empty()) return 0;

    int thick = 0;
    for (const TextLineNode* l : kept) thick += cross(*l, h) - 1 > 15;
    const int L = ry_frame_size_limit(resolution);
    // In a box over the limit both ways one thick line is enough. Smaller boxes must pass a test
    // chosen by the thick count, with 0 and 6 or more sharing the last one.
    if (box.x2 - box.x1 + 1 > L && box.y2 - box.y1 + 1 > L) {
        *text = thick > 0;
    } else if (thick == 1) {
        *text = single_line_test(kept, h);
    } else if (thick >= 2 && thick <= 5) {
        *text = few_lines_test(kept, h);
    } else {
        *text = many_lines_test(kept, h);
    }
    return 0;
}

}  // namespace

int ry_frame_size_limit(int resolution) {
    if (resolution >= 400) return 1500;
    if (resolution <= 100) return 375;
    // Linear between the fixed ends, which it meets: 200 gives 750 and 300 gives 1125.
    return static_cast<int>(resolution / 400.0 * 1500);
}

int ry_frame_check(const LabelRect* components, uint16_t count, AreaSet* set, LabelRect* inside,
                   uint16_t* inside_count, int direction_mode, int resolution, int width, int height,
                   int max_nesting) {
    *inside_count = 0;
    AreaList& candidates = set->lists[1];
    AreaList& none = set->lists[2];
    AreaList& text = set->lists[3];
    // Both output lists are emptied before the early return, so a set without candidates leaves no
    // old entries counted. Their arrays must already have room for as many entries as there are
    // candidates, since the loop appends without a bound check.
    none.kind = 2;
    none.count = 0;
    text.kind = 3;
    text.count = 0;
    if (candidates.count == 0) return 0;
    if (!none.entries || !text.entries) return 1;
    int out = 0;
    try {
        std::vector<LabelRect> outer;
        for (int c = 0; c < candidates.count; ++c) {
            const AreaEntry& e = candidates.entries[c];
            // Only the low byte steers the check; the entry written below carries the full flags
            // on.
            const int flags = e.flags & 0xFF;
            Box box{e.x1, e.y1, e.x2, e.y2};
            bool is_text = false;
            outer.clear();
            if (int rc = check_candidate(components, count, box, flags, direction_mode, resolution, width, height,
                                         max_nesting, &is_text, outer))
                return rc;
            const AreaEntry entry{static_cast<uint16_t>(box.x1), static_cast<uint16_t>(box.y1),
                                  static_cast<uint16_t>(box.x2), static_cast<uint16_t>(box.y2),
                                  static_cast<uint16_t>(is_text ? 3 : 2), e.flags};
            if (!is_text) {
                none.entries[none.count++] = entry;
                continue;
            }
            text.entries[text.count++] = entry;
            // Candidates may overlap; the out array holds at most one
            // rectangle per component.
            for (const LabelRect& r : outer)
                if (out < count) inside[out++] = r;
        }
    } catch (const std::bad_alloc&) {
        // The vectors report exhausted memory by throwing; it becomes code 1, like the allocations
        // tested by hand.
        return 1;
    }
    *inside_count = static_cast<uint16_t>(out);
    return 0;
}
