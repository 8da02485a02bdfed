/*
 * Turns the outcome of the layout steps into a flat list of region records, by two routes.
 * ryouiki_res copies finished groups one to one and can attach line records to texts.
 * region_results_from_lines first writes the figures, tables, rules and framed texts, then grows
 * text blocks from lines so that they don't spread over those records, and finally removes
 * duplicates, merges overlapping texts and sorts into reading order. Both only append after the
 * records already in the list, whose capacity is fixed by the caller.
 */
#include "ocr/Ryouiki/RegionResults.h"

#include <algorithm>
#include <vector>

#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

namespace {

// Coordinates are held as int, so unions and comparisons are free of 16-bit wrapping.
struct RegionResultsBox {
    int x1, y1, x2, y2;
};
// Edges are inclusive: boxes sharing a pixel column meet, while one ending at 9 and one starting
// at 10 do not.
bool region_results_meets(RegionResultsBox a, RegionResultsBox b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
bool region_results_inside(RegionResultsBox in, RegionResultsBox out) { return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2; }
RegionResultsBox unite(RegionResultsBox a, RegionResultsBox b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
RegionResultsBox box_of(const RegionRecord& r) { return {r.x1, r.y1, r.x2, r.y2}; }

RegionRecord* append(RegionResultList* out, uint16_t kind, int x1, int y1, int x2, int y2, uint8_t direction,
                     uint8_t subkind) {
    // A full list drops the record, and the null result is the only sign of it.
    if (out->count >= out->capacity) return nullptr;
    RegionRecord& r = out->records[out->count++];
    r = RegionRecord{};
    r.kind = kind;
    r.x1 = static_cast<uint16_t>(x1), r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2), r.y2 = static_cast<uint16_t>(y2);
    r.direction = direction;
    r.subkind = subkind;
    return &r;
}

void append_nodes(RegionResultList* out, const PtrList* list, uint16_t kind, uint8_t subkind) {
    for (int i = 0; list && i < list->count; ++i) {
        const LineGroup* n = group_at(*list, i);
        append(out, kind, n->x1, n->y1, n->x2, n->y2, 255, subkind);
    }
}

// The line's box with its corners in order (vertical lines keep the right
// end in x1).
RegionResultsBox line_box(const TextLineNode* l) {
    return {std::min(l->x1, l->x2), std::min(l->y1, l->y2), std::max(l->x1, l->x2), std::max(l->y1, l->y2)};
}

// Whether the running box must close before taking the union u.
bool blocked(const RegionResultList* out, int first_own, RegionResultsBox u) {
    for (int i = 0; i < first_own; ++i) {
        const RegionRecord& r = out->records[i];
        if (!region_results_meets(u, box_of(r))) continue;
        // A framed text may hold the whole box, so it blocks only when the box crosses its border.
        // The other kinds up to kRegionVerticalRule block on any contact, and later kinds are
        // ignored.
        if (r.kind == kRegionFramedText) {
            if (!region_results_inside(u, box_of(r))) return true;
        } else if (r.kind <= kRegionVerticalRule) {
            return true;
        }
    }
    return false;
}

}  // namespace

int ryouiki_res(RegionResultList* out, const PtrList* texts, const PtrList* figures, const PtrList* tables,
                const PtrList* separators, const PtrList* framed, const PtrList* ruled, bool want_lines) {
    // Marks where this call's records begin, so that a failure touches only their lines.
    const int first = out->count;
    append_nodes(out, figures, kRegionFigure, 255);
    append_nodes(out, tables, kRegionTable, 255);
    append_nodes(out, ruled, kRegionHorizontalRule, 255);
    for (int i = 0; separators && i < separators->count; ++i) {
        const LineGroup* n = group_at(*separators, i);
        append(out, n->kind == 64 ? kRegionHorizontalRule : kRegionVerticalRule, n->x1, n->y1, n->x2, n->y2, 255, 15);
    }
    for (int i = 0; framed && i < framed->count; ++i) {
        const LineGroup* n = group_at(*framed, i);
        // Only the low four bits of the kind go into the subkind: 0x23 would give 3.
        append(out, kRegionFramedText, n->x1, n->y1, n->x2, n->y2, 255, static_cast<uint8_t>(n->kind & 0x0F));
    }
    for (int i = 0; texts && i < texts->count; ++i) {
        const LineGroup* n = group_at(*texts, i);
        const bool hand = n->kind == 5;
        RegionRecord* r = append(out, hand ? kRegionHandText : kRegionText, n->x1, n->y1, n->x2, n->y2,
                                 hand ? 255 : (n->dir == 2 ? 1 : 0), 255);
        // r is null when the list was full; allocating lines then would leave them without an
        // owner.
        if (!r || hand || !want_lines || n->members.count == 0) continue;
        auto* lines = static_cast<RegionLineRecord*>(OCR_CALLOC(n->members.count, sizeof(RegionLineRecord)));
        if (!lines) {
            // Running out of memory strips the lines from all records of this call, but the
            // records themselves stay in the list.
            for (int k = first; k < out->count; ++k) {
                OCR_FREE(out->records[k].lines);
                out->records[k].lines = nullptr;
                out->records[k].line_count = 0;
            }
            return 1;
        }
        for (int k = 0; k < n->members.count; ++k) {
            const LineGroup* l = group_at(n->members, k);
            lines[k] = {l->x1, l->y1, l->x2, l->y2, static_cast<uint8_t>(l->dir == 2 ? 1 : 0), 0};
        }
        // The record now owns the array, until region_results_free_lines releases it.
        r->lines = lines;
        r->line_count = n->members.count;
    }
    return 0;
}

int region_results_from_lines(RegionResultList* out, const TextLineNode* lines, int count, const LineOrder* order,
                              const AreaSet* areas, int direction, const SeparatorSet* separators,
                              const LabelRect* ruled, int ruled_count) {
    const int start = out->count;
    auto add_list = [&](int list, uint16_t kind, bool flags) {
        if (!areas) return;
        const AreaList& l = areas->lists[list];
        for (int i = 0; i < l.count; ++i) {
            const AreaEntry& e = l.entries[i];
            append(out, kind, e.x1, e.y1, e.x2, e.y2, 255, flags ? static_cast<uint8_t>(e.flags) : 255);
        }
    };
    // The order of these appends matters: among identical boxes the earliest record survives, so a
    // figure wins over a table or text with the same box.
    add_list(2, kRegionFigure, false);
    add_list(0, kRegionTable, false);
    for (int i = 0; ruled && i < ruled_count; ++i)
        append(out, kRegionHorizontalRule, ruled[i].x1, ruled[i].y1, ruled[i].x2, ruled[i].y2, 255, 255);
    for (int i = 0; separators && i < separators->count; ++i) {
        const SeparatorEntry& s = separators->entries[i];
        append(out, s.kind == 5 ? kRegionVerticalRule : kRegionHorizontalRule, s.x1, s.y1, s.x2, s.y2, 255, 15);
    }
    add_list(3, kRegionFramedText, true);
    const uint8_t dir_byte = direction == 2 ? 1 : 0;

    std::vector<RegionResultsBox> boxes;
    std::vector<int> group;  // 0 leading, 1-based group number
    {
        const TextLineNode* l = lines;
        // Stops at count or at the end of the chain, whichever comes first; later steps use the
        // number of boxes actually gathered.
        for (int i = 0; i < count && l; ++i, l = l->next) boxes.push_back(line_box(l));
    }
    const int n = static_cast<int>(boxes.size());
    // Without an order every line counts as leading, and all form one run.
    const int leading = order ? std::min<int>(order->leading, n) : n;
    group.assign(static_cast<size_t>(n), 0);
    {
        // With 7 lines, 2 leading and sizes 3 and 1, the groups become 0 0 1 1 1 2 0. Lines beyond
        // the listed sizes keep 0 and form a run of their own at the end.
        int k = leading;
        for (int g = 0; order && g < order->group_count && k < n; ++g)
            for (int s = 0; s < order->sizes[g] && k < n; ++s) group[k++] = g + 1;
    }
    auto write = [&](RegionResultsBox b) { append(out, kRegionText, b.x1, b.y1, b.x2, b.y2, dir_byte, 15); };
    // Runs of lines become blocks, closed where the next union would meet
    // another record (or a later group's line).
    auto run = [&](int from, int to, int g) {
        if (from >= to) return;
        RegionResultsBox cur = boxes[from];
        for (int i = from + 1; i < to; ++i) {
            const RegionResultsBox u = unite(cur, boxes[i]);
            // The whole list is tested, including text blocks just written and records from before
            // this call. Only a union is tested, so a block's first line is accepted wherever it
            // lies.
            bool stop = blocked(out, out->count, u);
            // Grouped runs must also stay clear of lines of higher groups, which have no record
            // yet. Leading and left-over lines skip this test.
            for (int k = to; g > 0 && !stop && k < n; ++k) stop = group[k] > g && region_results_meets(u, boxes[k]);
            if (stop) {
                // The finished block is written and the line that would have caused the contact
                // starts the next one.
                write(cur);
                cur = boxes[i];
            } else {
                cur = u;
            }
        }
        write(cur);
    };
    run(0, leading, 0);
    for (int k = leading; k < n;) {
        int e = k;
        while (e < n && group[e] == group[k]) ++e;
        run(k, e, group[k]);
        k = e;
    }
    // Of records with identical boxes only the first stays.
    auto remove_at = [&](int i) {
        // Closes the gap by moving later records down one place. Those from start on carry no
        // lines here, so there is nothing to free.
        std::copy(out->records + i + 1, out->records + out->count, out->records + i);
        --out->count;
    };
    for (int i = start; i < out->count; ++i)
        for (int j = i + 1; j < out->count;) {
            const RegionRecord &a = out->records[i], &b = out->records[j];
            // After a removal j stays put, because the next record has moved into its place.
            if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2)
                remove_at(j);
            else
                ++j;
        }
    // Overlapping texts are merged only when there are no figures, framed texts or separators that
    // a larger box might swallow.
    const bool plain = (!areas || (areas->lists[2].count == 0 && areas->lists[3].count == 0)) &&
                       (!separators || separators->count == 0);
    if (plain) {
        // The search starts again after each merge, since the grown box may meet one already
        // passed: with spans 0-10, 20-30 and 8-22, the first takes the third and only then meets
        // the second. Each merge removes a record, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = start; i < out->count && !changed; ++i) {
                if (out->records[i].kind != kRegionText) continue;
                for (int j = i + 1; j < out->count && !changed; ++j) {
                    RegionRecord &a = out->records[i], &b = out->records[j];
                    if (b.kind != kRegionText || b.subkind != 15 || a.subkind != 15) continue;
                    if (!region_results_meets(box_of(a), box_of(b))) continue;
                    const RegionResultsBox u = unite(box_of(a), box_of(b));
                    a.x1 = static_cast<uint16_t>(u.x1), a.y1 = static_cast<uint16_t>(u.y1);
                    a.x2 = static_cast<uint16_t>(u.x2), a.y2 = static_cast<uint16_t>(u.y2);
                    remove_at(j);
                    changed = true;
                }
            }
        }
    }
    RegionRecord* r = out->records + start;
    const int m = out->count - start;
    // Horizontal text is ordered by top edge, vertical text by right edge from right to left. Any
    // other direction returns with the records in the order they were appended.
    if (direction == 1)
        std::stable_sort(r, r + m, [](const RegionRecord& a, const RegionRecord& b) { return a.y1 < b.y1; });
    else if (direction == 2)
        std::stable_sort(r, r + m, [](const RegionRecord& a, const RegionRecord& b) { return a.x2 > b.x2; });
    else
        return 0;
    // A block starting near the top of an earlier one and wholly to its
    // left (above it, vertically) reads first. Passes are bounded: a swap
    // only ever moves a block to the left (up) past another.
    for (int pass = 0, changed = 1; changed && pass < m * m + 1; ++pass) {
        changed = 0;
        for (int k = 0; k < m; ++k)
            for (int l = k + 1; l < m; ++l) {
                RegionRecord &a = r[k], &b = r[l];
                if (a.kind != kRegionText || b.kind != kRegionText) continue;
                // For direction 1, a block at top 100 and left 500 changes places with a later one
                // at top 150 and right 480: 50 is under 90 and 480 under 500. After the swap a
                // names the moved block, and the inner loop goes on comparing with that.
                const bool swap =
                    direction == 1 ? (b.y1 - a.y1 < 90 && b.x2 < a.x1) : (a.x2 - b.x2 < 90 && b.y2 < a.y1);
                if (swap) std::swap(a, b), changed = 1;
            }
    }
    return 0;
}

// The records and the count stay; only the line arrays go, and clearing the pointers keeps a
// second call from freeing them again.
void region_results_free_lines(RegionResultList* list) {
    for (int i = 0; i < list->count; ++i) {
        OCR_FREE(list->records[i].lines);
        list->records[i].lines = nullptr;
        list->records[i].line_count = 0;
    }
}
