/*
 * Divides a list of lines into runs of similar size and gives each run a character height and
 * width. Both entry points allocate and number the groups through Prepare; the estimate then takes
 * each run's mean box size and the modes of two histograms, while the fixed form stores given
 * values. Separate helpers sort and relink a box array, and join the fragments between two
 * full-size boxes of a column.
 */
#include "ocr/Lineexe/SizeGroups.h"

#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/LineBoxHistogram.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kSizeGroupsUnit = "kdsize";

// Extent across the line direction and start position along it.
uint16_t LineExtent(const TextLineNode& l, bool vertical) {
    return static_cast<uint16_t>(vertical ? l.x2 - l.x1 + 1 : l.y2 - l.y1 + 1);
}
uint16_t LineStart(const TextLineNode& l, bool vertical) {
    if (!l.chars) return 0;
    return static_cast<uint16_t>(vertical ? l.chars->y : l.chars->x);
}

int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }

// Group numbers start at 0 and never fall, so each group is one unbroken run of lines. Starts are
// compared with the first line of the list, extents with the last line that was not a lone mark.
void LineGroups(const TextLineNode* first, SizeGroup* groups, bool vertical) {
    if (!first) return;
    groups[0] = {0, 0};
    const int A = LineStart(*first, vertical);
    int B = LineExtent(*first, vertical);
    uint16_t G = 0;
    int i = 1;
    for (const TextLineNode* l = first->next; l; l = l->next, ++i) {
        const int C = LineStart(*l, vertical), D = LineExtent(*l, vertical);
        // A line of one box less than half as high (a column: as wide) as
        // the line before it holds a mark that the wrap left alone, the 。
        // or 、 that ends a paragraph: it takes the size of the lines before
        // it, against which the recogniser measures it.
        if (l->count == 1 && 2 * D < B) {
            // B keeps its value here, so the next line is measured against the line before the
            // mark.
            groups[i] = {static_cast<int16_t>(i), G};
            continue;
        }
        const int E = l->next ? LineExtent(*l->next, vertical) : D;
        const int F = AbsDiff(B, D);
        // A new group needs a change of at least an eighth, a next line that is not close to both
        // sizes, and either a change of at least a fifth of both or a start more than 3 away from
        // the first line's. From 40 to 32, with 32 following, a group starts; from 40 to 35, with
        // 35 following, only the start can decide it.
        if (8 * F >= D && (8 * AbsDiff(E, D) >= D || 8 * AbsDiff(B, E) >= E) &&
            ((5 * F >= B && 5 * F >= D) || AbsDiff(A, C) > 3))
            ++G;
        groups[i] = {static_cast<int16_t>(i), G};
        B = D;
    }
}

// Both indices are inclusive. The mean is taken over boxes, not lines, and truncates: 10, 11 and
// 11 give 10.
int MeanBox(const TextLineNode* first, uint16_t* mean, int first_index, int last_index, bool heights) {
    const TextLineNode* l = first;
    for (int i = 0; l && i < first_index; ++i) l = l->next;
    uint32_t sum = 0;
    int n = 0;
    for (int i = first_index; l && i <= last_index; ++i, l = l->next) {
        const CharBoxNode* b = l->chars;
        for (int k = 0; b && k < l->count; ++k, b = b->next, ++n) sum += static_cast<uint16_t>(heights ? b->height : b->width);
    }
    *mean = n ? static_cast<uint16_t>(sum / static_cast<uint32_t>(n)) : 0;
    return n;
}

// Allocates the three arrays and groups the lines.
int32_t Prepare(const TextLineNode* first, int vertical, uint16_t** gw, uint16_t** gh, SizeGroup** groups, int* n) {
    *n = line_list_length(first);
    const size_t entries = static_cast<size_t>(std::max(*n, 1));
    *gw = static_cast<uint16_t*>(tracked_calloc(entries, sizeof(uint16_t), kSizeGroupsUnit, __LINE__));
    *gh = static_cast<uint16_t*>(tracked_calloc(entries, sizeof(uint16_t), kSizeGroupsUnit, __LINE__));
    *groups = static_cast<SizeGroup*>(tracked_calloc(entries, sizeof(SizeGroup), kSizeGroupsUnit, __LINE__));
    // The pointers belong to the caller on failure too, when some of them may be null.
    if (!*gw || !*gh || !*groups) return REC_NO_MEMORY;
    if (vertical)
        line_groups_v(first, *groups);
    else
        line_groups_h(first, *groups);
    return REC_OK;
}

}  // namespace

int line_list_length(const TextLineNode* first) {
    int n = 0;
    for (; first; first = first->next) ++n;
    return n;
}

void line_groups_h(const TextLineNode* first, SizeGroup* groups) { LineGroups(first, groups, false); }
void line_groups_v(const TextLineNode* first, SizeGroup* groups) { LineGroups(first, groups, true); }

int group_mean_box_height(const TextLineNode* first, uint16_t* mean, int first_index, int last_index) {
    return MeanBox(first, mean, first_index, last_index, true);
}
int group_mean_box_width(const TextLineNode* first, uint16_t* mean, int first_index, int last_index) {
    return MeanBox(first, mean, first_index, last_index, false);
}

int32_t size_groups_estimate(const TextLineNode* first, int vertical, uint16_t** group_width,
                             uint16_t** group_height, SizeGroup** groups) {
    int n = 0;
    const int32_t status = Prepare(first, vertical, group_width, group_height, groups, &n);
    if (status != REC_OK) return status;
    // Equal group numbers are adjacent, so one forward scan finds each run. The result arrays have
    // an entry per line but are filled by group number.
    for (int start = 0; start < n;) {
        int end = start;
        while (end + 1 < n && (*groups)[end + 1].group == (*groups)[start].group) ++end;
        uint16_t m = 0;
        if (vertical)
            group_mean_box_width(first, &m, start, end);
        else
            group_mean_box_height(first, &m, start, end);
        // A run without boxes has mean 0; the histogram is given at least 1.
        if (m == 0) m = 1;
        const uint16_t g = (*groups)[start].group;
        for (int mode : {1, 2}) {
            uint16_t* h = nullptr;
            uint16_t length = 0, peak = 0;
            if (size_histogram_line_boxes(first, &h, &length, &peak, mode, start, end - start + 1, m) != 0)
                return REC_NO_MEMORY;
            int unused = 0;
            (mode == 1 ? *group_height : *group_width)[g] = histogram_mode(h, length, 0, &unused);
            tracked_free(h, kSizeGroupsUnit, __LINE__);
        }
        start = end + 1;
    }
    return REC_OK;
}

int32_t size_groups_fixed(const TextLineNode* first, int vertical, uint16_t** group_width, uint16_t** group_height,
                          SizeGroup** groups, int fixed_height, int fixed_width) {
    int n = 0;
    const int32_t status = Prepare(first, vertical, group_width, group_height, groups, &n);
    if (status != REC_OK) return status;
    // Every line's entry is filled, so any group number finds the fixed size.
    for (int i = 0; i < n; ++i) {
        (*group_height)[i] = static_cast<uint16_t>(fixed_height);
        (*group_width)[i] = static_cast<uint16_t>(fixed_width);
    }
    return REC_OK;
}

CharBoxNode* boxes_sort_link(CharBoxNode* boxes, int vertical, int count, int32_t* status) {
    if (status) *status = REC_OK;
    if (!boxes || count <= 0) return boxes;
    // Sorting moves the boxes themselves, which makes the old links stale, so they are rebuilt
    // below. Boxes at the same position keep their order.
    std::stable_sort(boxes, boxes + count, [vertical](const CharBoxNode& a, const CharBoxNode& b) {
        return vertical ? a.y < b.y : a.x < b.x;
    });
    for (int i = 0; i < count; ++i) {
        boxes[i].next = i + 1 < count ? &boxes[i + 1] : nullptr;
        boxes[i].prev = i ? &boxes[i - 1] : nullptr;
    }
    return boxes;
}

bool fragments_form_one_char(const CharBoxNode& k, const CharBoxNode& m, uint16_t a, int n) {
    // The space between the two full boxes must be close to a: for a = 40, e may run from -7 to 9,
    // which is a space of 31 to 47.
    const auto e = static_cast<int16_t>(m.y - k.y - k.height - a + 2);
    if (!(-(a / 5) < e && e < (a >> 2))) return false;
    // n is the index distance from k to m, so 3 means two fragments. Only these must also lie
    // close together or both be at most a third of a high.
    if (n != 3) return true;
    const CharBoxNode* u = k.next;
    const CharBoxNode* v = u ? u->next : nullptr;
    if (!u || !v) return false;
    if (v->y - u->y - u->height + 1 <= a / 6) return true;
    return u->height <= a / 3 && v->height <= a / 3;
}

// k is the latest full-size box and m the next one; boxes before the first or after the last
// full-size box are never joined. The links and the first fragment of the input chain are changed
// in place, and out needs room for the incoming count.
void vertical_merge_fragments(CharBoxNode* first, uint16_t a, int* count, CharBoxNode* out) {
    const int capacity = *count;
    CharBoxNode* k = first;
    int ki = 0;
    while (k && !box_is_full_size_v(*k, a)) k = k->next, ++ki;
    if (k) {
        CharBoxNode* before = k;  // the box before the one looked at
        int index = ki + 1;
        for (CharBoxNode* m = k->next; m; before = m, m = m->next, ++index) {
            if (!box_is_full_size_v(*m, a)) continue;
            const int n = index - ki;
            if (n > 2 && fragments_form_one_char(*k, *m, a, n)) {
                // The first fragment p grows down to the bottom of the last one, q, and is linked
                // straight to m, which takes the others out of the chain.
                CharBoxNode* p = k->next;
                const CharBoxNode* q = before;
                const int x = std::min(p->x, q->x);
                const int right = std::max(p->x + p->width, q->x + q->width) - 1;
                p->height = static_cast<int16_t>(q->y + q->height - p->y);
                p->x = static_cast<int16_t>(x);
                p->width = static_cast<int16_t>(right - x + 1);
                p->next = m;
                m->prev = p;
            }
            k = m;
            ki = index;
        }
    }
    int n = 0;
    for (CharBoxNode* b = first; b && n < capacity; b = b->next) out[n++] = *b;
    // The copies still carry links into the input chain, so they are pointed at their neighbours
    // in out.
    for (int i = 0; i < n; ++i) {
        out[i].next = i + 1 < n ? &out[i + 1] : nullptr;
        out[i].prev = i ? &out[i - 1] : nullptr;
    }
    *count = n;
}
