/*
 * Finds boxes that overlap or contain one another by sweeping over their sorted left and right
 * edges, testing each starting box only against those still active. The merging functions repeat
 * the sweep until a pass absorbs nothing, then write the united boxes. The containment functions
 * link nodes in both directions instead, and nest2d_free_groups releases those links. The
 * assignment function sweeps two sets of boxes together and gives each outer box its own index
 * list.
 */
#include "ocr/base/tools/Nest2d.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cstring>

namespace {

struct NestEvent {
    uint16_t coordinate;
    uint8_t kind;  // 1 start, 2 end
    uint16_t node;
};

// Starts sort before ends at one coordinate because bounds are inclusive: a box ending at column
// 10 must still be active when another starts there, or the two would not be compared.
bool EventBefore(const NestEvent& a, const NestEvent& b) {
    if (a.coordinate != b.coordinate) return a.coordinate < b.coordinate;
    return a.kind < b.kind;
}

void Unite(NestNode& into, const NestNode& from) {
    into.x1 = std::min(into.x1, from.x1);
    into.y1 = std::min(into.y1, from.y1);
    into.x2 = std::max(into.x2, from.x2);
    into.y2 = std::max(into.y2, from.y2);
}

// Whether two intersecting boxes may be united under a row bound (0: no
// bound): the union under the bound, or no taller than the taller box, or
// the two sharing at least half the shorter one's rows (an f and the j
// after it, reaching up and down from the one line).
bool UnionWithin(const NestNode& a, const NestNode& b, int rows) {
    if (rows <= 0) return true;
    const int tall = std::max(a.y2, b.y2) - std::min(a.y1, b.y1) + 1;
    // With a bound of 50, rows 0..29 and 20..54 span 55, more than the taller box's 35, and share
    // 10 of the shorter one's 30, so they stay apart. Were the second 15..49, the span of 50 would
    // still miss the bound, but 15 shared rows are half of 30 and the two unite.
    const int shared = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    const int shorter = std::min(a.y2 - a.y1, b.y2 - b.y1) + 1;
    return tall < rows || tall <= std::max(a.y2 - a.y1, b.y2 - b.y1) + 1 || 2 * shared >= shorter;
}

// One sweep over the nodes: intersecting nodes absorbed into one another
// (under the row bound `rows`, UnionWithin).
void Sweep(NestNode* nodes, int n, NestEvent* events, int rows) {
    for (int i = 0; i < n; ++i) {
        // The edges are taken before any union, so a box that grows still leaves the active list
        // at its old right edge. One pass can therefore miss overlaps that a union creates, which
        // is why MergeRange repeats it.
        events[2 * i] = {nodes[i].x1, 1, static_cast<uint16_t>(i)};
        events[2 * i + 1] = {nodes[i].x2, 2, static_cast<uint16_t>(i)};
        nodes[i].prev = nodes[i].next = nullptr;
    }
    std::sort(events, events + 2 * n, EventBefore);
    NestNode* head = nullptr;
    for (int e = 0; e < 2 * n; ++e) {
        NestNode& a = nodes[events[e].node];
        if (events[e].kind == 1) {
            for (NestNode* b = head; b; b = b->next) {
                if (!(a.y1 <= b->y2 && a.y2 >= b->y1) || !UnionWithin(a, *b, rows)) continue;
                // The starting box takes in the active one, and its wider rows already count in
                // the remaining tests of this loop. The absorbed box stays listed until its own
                // end, so later boxes can still meet it.
                if (!a.absorbed_by) {
                    Unite(a, *b);
                    b->absorbed_by = &a;
                } else if (!b->absorbed_by) {
                    Unite(*b, a);
                    a.absorbed_by = b;
                }
            }
            a.prev = nullptr;
            a.next = head;
            if (head) head->prev = &a;
            head = &a;
        } else {
            if (a.prev) a.prev->next = a.next;
            else head = a.next;
            if (a.next) a.next->prev = a.prev;
            a.prev = a.next = nullptr;
        }
    }
}

// Merges n boxes until no two intersect (but those the row bound keeps
// apart); the results go to out.
int MergeRange(const LabelRect* rects, int n, LabelRect* out, int* out_count, int rows) {
    *out_count = 0;
    if (n <= 0) return 0;
    auto* nodes = static_cast<NestNode*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(NestNode)));
    auto* outer = static_cast<NestNode*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(NestNode)));
    auto* events = static_cast<NestEvent*>(OCR_CALLOC(static_cast<size_t>(2 * n), sizeof(NestEvent)));
    if (!nodes || !outer || !events) {
        OCR_FREE(nodes);
        OCR_FREE(outer);
        OCR_FREE(events);
        return 1;
    }
    for (int i = 0; i < n; ++i)
        nodes[i] = {nullptr, nullptr, rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2, static_cast<uint16_t>(i), 0,
                    nullptr};
    int m = n;
    for (;;) {
        Sweep(nodes, m, events, rows);
        uint16_t kept = 0;
        nest2d_collect_outer(nodes, m, outer, &kept);
        // Boxes change only when one is absorbed, so an equal count means that nodes already holds
        // the result. Otherwise the count has fallen by at least one, which limits the loop to n
        // passes.
        if (kept == m) break;
        m = kept;
        // Sweep resets prev and next but not absorbed_by; the nodes can be reused because
        // nest2d_collect_outer has cleared it.
        std::memcpy(nodes, outer, sizeof(NestNode) * static_cast<size_t>(m));
    }
    for (int i = 0; i < m; ++i) {
        out[i].x1 = nodes[i].x1;
        out[i].y1 = nodes[i].y1;
        out[i].x2 = nodes[i].x2;
        out[i].y2 = nodes[i].y2;
    }
    *out_count = m;
    OCR_FREE(nodes);
    OCR_FREE(outer);
    OCR_FREE(events);
    return 0;
}

}  // namespace

// Survivors keep their order and are renumbered from 0. Their pointers refer to the input array,
// so the copies have them cleared. out needs room for count nodes, as possibly none was absorbed.
void nest2d_collect_outer(const NestNode* nodes, int count, NestNode* out, uint16_t* out_count) {
    uint16_t k = 0;
    for (int i = 0; i < count; ++i) {
        if (nodes[i].absorbed_by) continue;
        out[k] = nodes[i];
        out[k].index = k;
        out[k].prev = out[k].next = nullptr;
        out[k].absorbed_by = nullptr;
        ++k;
    }
    *out_count = k;
}

int nest2d_merge_nested(const LabelRect* rects, uint16_t count, LabelRect** out, uint16_t* out_count) {
    return nest2d_merge_nested_bounded(rects, count, 0, out, out_count);
}

// *out must already point to room for count boxes. Only the four bounds of each result are
// written, and *out_count is set on success alone.
int nest2d_merge_nested_bounded(const LabelRect* rects, uint16_t count, int rows, LabelRect** out,
                                uint16_t* out_count) {
    int m = 0;
    if (MergeRange(rects, count, *out, &m, rows)) return 1;
    *out_count = static_cast<uint16_t>(m);
    return 0;
}

int nest2d_merge_nested2(const Nest2dGroupArgs& a) {
    int total = 0;
    int first = a.group_start[0];  // the group's first input box (its entry is rewritten below)
    for (int32_t g = 0; g < *a.group_count; ++g) {
        // The old end is read before total replaces it, because it is also where the next group's
        // input starts. Starts 0, 3, 5 whose groups merge to two boxes and one become 0, 2, 3. An
        // empty group leaves total as it is and so gets an empty range.
        const int end = a.group_start[g + 1], last = std::min<int>(end, a.count);
        int m = 0;
        if (last > first && MergeRange(a.rects + first, last - first, *a.out + total, &m, a.rows)) return 1;
        total += m;
        a.group_start[g + 1] = total;
        first = end;
    }
    *a.out_count = static_cast<uint16_t>(total);
    return 0;
}

int nest2d_add_containment(NestTreeNode* inner, NestTreeNode* outer) {
    auto grow = [](NestTreeNode*** array, int32_t* count, NestTreeNode* item) {
        auto* bigger = static_cast<NestTreeNode**>(OCR_MALLOC(sizeof(NestTreeNode*) * static_cast<size_t>(*count + 1)));
        if (!bigger) return false;
        // There is an old array to copy and free only when the count is above 0;
        // nest2d_free_groups goes by the same rule. The count rises only after the allocation
        // succeeded, so it matches the array after a failure too.
        if (*count > 0) {
            std::memcpy(bigger, *array, sizeof(NestTreeNode*) * static_cast<size_t>(*count));
            OCR_FREE(*array);
        }
        bigger[(*count)++] = item;
        *array = bigger;
        return true;
    };
    if (!grow(&inner->containers, &inner->container_count, outer)) return 1;
    if (!grow(&outer->contents, &outer->content_count, inner)) return 1;
    return 0;
}

int nest2d_build_containment(const LabelRect* rects, uint16_t count, NestTreeNode* nodes) {
    for (uint16_t i = 0; i < count; ++i) {
        // Clearing every node before the first allocation lets nest2d_free_groups read valid
        // counts after a failed return.
        nodes[i] = {};
        nodes[i].x1 = static_cast<int16_t>(rects[i].x1);
        nodes[i].y1 = static_cast<int16_t>(rects[i].y1);
        nodes[i].x2 = static_cast<int16_t>(rects[i].x2);
        nodes[i].y2 = static_cast<int16_t>(rects[i].y2);
        nodes[i].index = i;
    }
    // An empty input still asks for one entry, so that a null result means lack of memory.
    auto* events = static_cast<NestEvent*>(OCR_CALLOC(count ? 2u * count : 1u, sizeof(NestEvent)));
    if (!events) return 1;
    for (uint16_t i = 0; i < count; ++i) {
        events[2 * i] = {rects[i].x1, 1, i};
        events[2 * i + 1] = {rects[i].x2, 2, i};
    }
    std::sort(events, events + 2 * count, EventBefore);
    const auto inside = [](const NestTreeNode& a, const NestTreeNode& b) {
        return a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
    };
    NestTreeNode* head = nullptr;
    int result = 0;
    for (int e = 0; e < 2 * count && result == 0; ++e) {
        NestTreeNode& a = nodes[events[e].node];
        if (events[e].kind == 1) {
            for (NestTreeNode* b = head; b && result == 0; b = b->next) {
                // Two boxes with common columns meet once, when the later one starts, so a pair is
                // not linked twice. Equal boxes pass both tests, and the else leaves them a single
                // link with the later starter as the inner one.
                if (inside(a, *b)) result = nest2d_add_containment(&a, b);
                else if (inside(*b, a)) result = nest2d_add_containment(b, &a);
            }
            a.prev = nullptr;
            a.next = head;
            if (head) head->prev = &a;
            head = &a;
        } else {
            if (a.prev) a.prev->next = a.next;
            else head = a.next;
            if (a.next) a.next->prev = a.prev;
            a.prev = a.next = nullptr;
        }
    }
    for (uint16_t i = 0; i < count; ++i) nodes[i].prev = nodes[i].next = nullptr;
    OCR_FREE(events);
    return result;
}

// Frees the node array as well as the link arrays, so nodes must be a block of its own from the
// same allocator, and count the number of nodes built.
void nest2d_free_groups(NestTreeNode* nodes, uint16_t count) {
    if (!nodes) return;
    for (uint16_t i = 0; i < count; ++i) {
        if (nodes[i].container_count > 0) OCR_FREE(nodes[i].containers);
        if (nodes[i].content_count > 0) OCR_FREE(nodes[i].contents);
    }
    OCR_FREE(nodes);
}

// A pair with common rows is listed at one of three moments. For an outer box at columns 10..50,
// candidate 5..20 is listed when the outer starts, 15..30 at its own end, and 40..70 when the
// outer ends. The indices in a list are therefore not sorted in general.
int nest2d_assign_nested(const LabelRect* candidates, uint16_t candidate_count, const LabelRect* outers,
                         uint16_t outer_count, NestedList* lists) {
    struct SetEvent {
        uint16_t coordinate;
        uint8_t kind, set;
        uint16_t index;
    };
    const size_t events_n = 2u * (candidate_count + outer_count);
    auto* events = static_cast<SetEvent*>(OCR_CALLOC(events_n ? events_n : 1, sizeof(SetEvent)));
    auto* active_c = static_cast<uint8_t*>(OCR_CALLOC(candidate_count + outer_count + 1u, 1));
    if (!events || !active_c) {
        OCR_FREE(events);
        OCR_FREE(active_c);
        return 1;
    }
    uint8_t* active_r = active_c + candidate_count;
    size_t k = 0;
    for (uint16_t i = 0; i < candidate_count; ++i) {
        events[k++] = {candidates[i].x1, 1, 0, i};
        events[k++] = {candidates[i].x2, 2, 0, i};
    }
    for (uint16_t i = 0; i < outer_count; ++i) {
        lists[i] = {0, nullptr};
        events[k++] = {outers[i].x1, 1, 1, i};
        events[k++] = {outers[i].x2, 2, 1, i};
    }
    std::sort(events, events + k, [](const SetEvent& a, const SetEvent& b) {
        // At one coordinate candidates go before outers, and starts before ends within a set. A
        // candidate starting on the outer's last column is thus listed, while one ending on its
        // first column is already inactive and is not.
        if (a.coordinate != b.coordinate) return a.coordinate < b.coordinate;
        if (a.set != b.set) return a.set < b.set;
        return a.kind < b.kind;
    });
    const auto rows_meet = [&](uint16_t c, uint16_t r) {
        return candidates[c].y2 >= outers[r].y1 && outers[r].y2 >= candidates[c].y1;
    };
    bool failed = false;
    for (size_t e = 0; e < k && !failed; ++e) {
        const SetEvent& ev = events[e];
        if (ev.set == 1 && ev.kind == 1) {
            // Each candidate enters a list at most once, so candidate_count entries suffice until
            // the list is trimmed at the outer's end.
            lists[ev.index].indices = static_cast<uint16_t*>(OCR_CALLOC(candidate_count ? candidate_count : 1, 2));
            if (!lists[ev.index].indices) {
                failed = true;
                break;
            }
            active_r[ev.index] = 1;
            for (uint16_t c = 0; c < candidate_count; ++c)
                if (active_c[c] && rows_meet(c, ev.index)) lists[ev.index].indices[lists[ev.index].count++] = c;
        } else if (ev.set == 0 && ev.kind == 1) {
            active_c[ev.index] = 1;
        } else if (ev.set == 0) {
            active_c[ev.index] = 0;
            // The strict x1 test leaves out candidates that were already active when the outer
            // started, which would otherwise be listed twice.
            for (uint16_t r = 0; r < outer_count; ++r)
                if (active_r[r] && outers[r].x1 < candidates[ev.index].x1 && rows_meet(ev.index, r))
                    lists[r].indices[lists[r].count++] = ev.index;
        } else {
            active_r[ev.index] = 0;
            NestedList& list = lists[ev.index];
            for (uint16_t c = 0; c < candidate_count; ++c)
                if (active_c[c] && outers[ev.index].x1 < candidates[c].x1 && rows_meet(c, ev.index))
                    list.indices[list.count++] = c;
            auto* exact = static_cast<uint16_t*>(OCR_CALLOC(list.count ? list.count : 1, 2));
            if (!exact) {
                failed = true;
                break;
            }
            std::memcpy(exact, list.indices, sizeof(uint16_t) * static_cast<size_t>(list.count));
            OCR_FREE(list.indices);
            list.indices = exact;
        }
    }
    OCR_FREE(events);
    OCR_FREE(active_c);
    if (failed) {
        // Every list was set to null before the sweep, so this loop covers outers not yet reached
        // as well as full and trimmed blocks, and the caller is left with empty lists.
        for (uint16_t r = 0; r < outer_count; ++r) {
            OCR_FREE(lists[r].indices);
            lists[r] = {0, nullptr};
        }
        return 1;
    }
    return 0;
}
