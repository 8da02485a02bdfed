/*
 * Maintains pointer lists and line-group records: it grows and shrinks lists, creates, clones and
 * frees records, and compares their boxes. A list's array is sized exactly to its count, and
 * partial removals go through Rebuild, which allocates the new array before it touches the old
 * one, so a failure leaves the list unchanged. ptrlist_free drops only the array and leaves the
 * elements alive, while free_line_groups and groups_remove_marked free the records as well.
 */
#include "ocr/Ryouiki/LineGroup.h"

#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// The elements of a list except those `drop` picks, into a new exact array.
template <typename Drop>
int Rebuild(PtrList* list, int removed, Drop&& drop, bool free_dropped) {
    // The count in `removed` must equal the number of elements `drop` picks, since the new array
    // has room for exactly the rest. `drop` is called once per element and in order, which the
    // counting lambda in ptrlist_remove relies on.
    if (removed == 0) return 0;
    const int left = list->count - removed;
    void** items = nullptr;
    if (left > 0) {
        items = static_cast<void**>(OCR_CALLOC(left, sizeof(void*)));
        if (!items) return 1;
    }
    int k = 0;
    for (int i = 0; i < list->count; ++i) {
        void* e = list->items[i];
        if (drop(e)) {
            if (free_dropped) group_free(static_cast<LineGroup*>(e));
        } else {
            items[k++] = e;
        }
    }
    OCR_FREE(list->items);
    list->items = items;
    list->count = static_cast<uint16_t>(left);
    return 0;
}

bool LineGroupHolds(const PtrList* list, const void* e) {
    for (int i = 0; i < list->count; ++i)
        if (list->items[i] == e) return true;
    return false;
}

int MarkedCount(const PtrList* list, uint16_t mark) {
    int n = 0;
    for (int i = 0; i < list->count; ++i) n += group_at(*list, i)->mark == mark ? 1 : 0;
    return n;
}

// The whole joint box has to be free: with a at x 0..10 and b at x 50..60 in the same rows, a
// record at x 30..40 there blocks the pair. Records with fewer than min_members members are passed
// over, so 0 lets every other record block.
int SpanClear(const LineGroup* a, const LineGroup* b, const PtrList* list, int min_members) {
    LineGroup joint{};
    group_box_union(&joint, a, b);
    for (int i = 0; i < list->count; ++i) {
        const LineGroup* r = group_at(*list, i);
        if (r == a || r == b || r->members.count < min_members) continue;
        if (group_boxes_overlap(&joint, r)) return 0;
    }
    return 1;
}

// The distance is 0 when the ranges share a pixel; direct neighbours such as 5..9 and 10..14 give
// 1.
int Gap(int a1, int a2, int b1, int b2) {
    if (b1 > a2) return b1 - a2;
    if (a1 > b2) return a1 - b2;
    return 0;
}

int Compare(uint16_t a, uint16_t b) { return static_cast<int>(a) - static_cast<int>(b); }
const LineGroup* Deref(const void* p) { return *static_cast<const LineGroup* const*>(p); }

}  // namespace

PtrList* ptrlist_init(PtrList* list) {
    list->count = 0;
    list->items = nullptr;
    return list;
}

int ptrlist_push(PtrList* list, void* element) {
    void** grown = static_cast<void**>(OCR_REALLOC(list->items, (static_cast<size_t>(list->count) + 1) * sizeof(void*)));
    // The list is written only after this check, so it keeps its old array and count when memory
    // runs out.
    if (!grown) return 1;
    grown[list->count] = element;
    list->items = grown;
    ++list->count;
    return 0;
}

int ptrlist_append_missing(const PtrList* source, PtrList* target) {
    // Appending a list to itself adds nothing: every element is already there.
    const int n = source->count;
    for (int i = 0; i < n; ++i) {
        void* e = source->items[i];
        if (!LineGroupHolds(target, e) && ptrlist_push(target, e)) return 1;
    }
    return 0;
}

// Removes the first occurrence only, and a missing element is not an error. A single-element list
// is emptied without allocating, so that case cannot fail.
int ptrlist_remove(PtrList* list, const void* element) {
    if (list->count == 0) return 0;
    if (list->count == 1) {
        if (list->items[0] == element) ptrlist_free(list);
        return 0;
    }
    int at = -1;
    for (int i = 0; i < list->count && at < 0; ++i)
        if (list->items[i] == element) at = i;
    if (at < 0) return 0;
    int index = 0;
    return Rebuild(list, 1, [&](void*) { return index++ == at; }, false);
}

int ptrlist_remove_marked(PtrList* list, uint16_t mark) {
    return Rebuild(list, MarkedCount(list, mark), [mark](void* e) { return static_cast<LineGroup*>(e)->mark == mark; },
                   false);
}

void ptrlist_free(PtrList* list) {
    OCR_FREE(list->items);
    list->items = nullptr;
    list->count = 0;
}

void group_copy_rects(const LineGroup* s, LineGroup* t) {
    t->x1 = s->x1, t->y1 = s->y1, t->x2 = s->x2, t->y2 = s->y2;
    t->lim_x1 = s->lim_x1, t->lim_y1 = s->lim_y1, t->lim_x2 = s->lim_x2, t->lim_y2 = s->lim_y2;
    t->free_x1 = s->free_x1, t->free_y1 = s->free_y1, t->free_x2 = s->free_x2, t->free_y2 = s->free_y2;
}

// The limits are inclusive, so boxes that share a single pixel row or column overlap.
int group_boxes_overlap(const LineGroup* a, const LineGroup* b) {
    return b->x2 >= a->x1 && b->y2 >= a->y1 && a->x2 >= b->x1 && a->y2 >= b->y1 ? 1 : 0;
}
int group_x_overlap(const LineGroup* a, const LineGroup* b) { return b->x2 >= a->x1 && a->x2 >= b->x1 ? 1 : 0; }
int group_y_overlap(const LineGroup* a, const LineGroup* b) { return b->y2 >= a->y1 && a->y2 >= b->y1 ? 1 : 0; }
int group_box_contains(const LineGroup* o, const LineGroup* i) {
    return i->x1 >= o->x1 && i->y1 >= o->y1 && o->x2 >= i->x2 && o->y2 >= i->y2 ? 1 : 0;
}

int group_pair_span_clear(const LineGroup* a, const LineGroup* b, const PtrList* list) { return SpanClear(a, b, list, 0); }
int group_pair_span_clear_lines(const LineGroup* a, const LineGroup* b, const PtrList* list) {
    return SpanClear(a, b, list, 3);
}

// The distance is the x gap plus the y gap, and on a tie the earlier record stays. The result is
// null when the list is empty or holds only records in state kGroupBuilding.
LineGroup* group_find_nearest(const LineGroup* box, const PtrList* list) {
    LineGroup* best = nullptr;
    int best_distance = 0;
    for (int i = 0; i < list->count; ++i) {
        LineGroup* r = group_at(*list, i);
        if (r->state == kGroupBuilding) continue;
        const int d = Gap(box->x1, box->x2, r->x1, r->x2) + Gap(box->y1, box->y2, r->y1, r->y2);
        if (!best || d < best_distance) best = r, best_distance = d;
    }
    return best;
}

int group_closer_than_link(const LineGroup* g, const LineGroup* other) {
    if (!g->link) return 1;
    const auto centre = [](const LineGroup* r, int64_t* x, int64_t* y) {
        *x = (static_cast<int64_t>(r->x1) + r->x2) >> 1;
        *y = (static_cast<int64_t>(r->y1) + r->y2) >> 1;
    };
    int64_t gx, gy, ox, oy, lx, ly;
    centre(g, &gx, &gy);
    centre(other, &ox, &oy);
    centre(g->link, &lx, &ly);
    // The squares need 64 bits: 65535 squared is about 4.29 billion, beyond a signed 32-bit value.
    // At equal distances the present link is kept.
    const int64_t to_other = (ox - gx) * (ox - gx) + (oy - gy) * (oy - gy);
    const int64_t to_link = (lx - gx) * (lx - gx) + (ly - gy) * (ly - gy);
    return to_other < to_link ? 1 : 0;
}

// The arguments point at list entries, which are pointers themselves, hence the extra step in
// Deref; a list's items can be sorted with these directly.
int group_cmp_order(const void* a, const void* b) { return Compare(Deref(a)->order, Deref(b)->order); }
int group_cmp_x1(const void* a, const void* b) { return Compare(Deref(a)->x1, Deref(b)->x1); }
int group_cmp_y1(const void* a, const void* b) { return Compare(Deref(a)->y1, Deref(b)->y1); }

LineGroup* group_create(uint16_t kind, int16_t state, uint16_t dir) {
    GlobalData* g = global_data_get();
    if (!g) return nullptr;
    auto* r = static_cast<LineGroup*>(OCR_CALLOC(1, sizeof(LineGroup)));
    if (!r) return nullptr;
    const uint16_t id = static_cast<uint16_t>(g->next_group_id & 0xFFFF);
    // Only the low 16 bits count up: after 65535 the next id is 0 and the upper half stays as it
    // was, so ids repeat after 65536 records.
    g->next_group_id = (g->next_group_id & 0xFFFF0000u) | static_cast<uint16_t>(id + 1);
    r->id = id;
    r->kind = kind;
    r->state = state;
    r->dir = dir;
    return r;
}

LineGroup* group_create_box(uint16_t kind, int16_t state, uint16_t dir, uint16_t x1, uint16_t y1, uint16_t x2,
                            uint16_t y2) {
    LineGroup* r = group_create(kind, state, dir);
    if (r) r->x1 = x1, r->y1 = y1, r->x2 = x2, r->y2 = y2;
    return r;
}

void group_free(LineGroup* group) {
    if (!group) return;
    ptrlist_free(&group->members);
    ptrlist_free(&group->touching);
    ptrlist_free(&group->owners);
    OCR_FREE(group);
}

void free_line_groups(PtrList* list) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i) group_free(group_at(*list, i));
    ptrlist_free(list);
}

void free_line_group_lists(PtrList* lists, int n) {
    // The array of lists itself is not freed here; its lists end empty and can be reused.
    for (int i = 0; i < n; ++i) free_line_groups(&lists[i]);
}

int ptrlist_copy(const PtrList* source, PtrList* target) {
    // The target is emptied first, so it must not be the source list. After a failure it holds the
    // elements copied so far.
    ptrlist_free(target);
    for (int i = 0; i < source->count; ++i)
        if (ptrlist_push(target, source->items[i])) return 1;
    return 0;
}

int groups_clone_array(const PtrList* source, uint16_t* count, LineGroup*** array) {
    *count = 0;
    *array = nullptr;
    const int n = source->count;
    auto** out = static_cast<LineGroup**>(OCR_CALLOC(std::max(n, 1), sizeof(LineGroup*)));
    if (!out) return 1;
    for (int i = 0; i < n; ++i) {
        const LineGroup* s = group_at(*source, i);
        out[i] = group_create(s->kind, s->state, s->dir);
        if (!out[i]) {
            // The copies made so far share their lists with the sources: only the records go.
            for (int k = 0; k < i; ++k) OCR_FREE(out[k]);
            OCR_FREE(out);
            return 1;
        }
        // This also overwrites the fresh id and the list fields, so a clone carries its source's
        // id and points at the same arrays; group_free on both would free those twice.
        std::memcpy(out[i], s, sizeof(LineGroup));
    }
    *count = static_cast<uint16_t>(n);
    *array = out;
    return 0;
}

// Unlike ptrlist_remove_marked, this frees the records too, so pointers to them in other lists or
// in link fields must not be used afterwards.
int groups_remove_marked(PtrList* list, uint16_t mark) {
    return Rebuild(list, MarkedCount(list, mark), [mark](void* e) { return static_cast<LineGroup*>(e)->mark == mark; },
                   true);
}

void group_box_union(LineGroup* t, const LineGroup* a, const LineGroup* b) {
    // All four limits are computed before the first write, so t may be a or b itself.
    const uint16_t x1 = std::min(a->x1, b->x1), y1 = std::min(a->y1, b->y1);
    const uint16_t x2 = std::max(a->x2, b->x2), y2 = std::max(a->y2, b->y2);
    t->x1 = x1, t->y1 = y1, t->x2 = x2, t->y2 = y2;
}
