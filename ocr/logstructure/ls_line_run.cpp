// Line runs of set building and the small text routines of the set stage.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsLineRun.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// The definition parameters of an object through its data or item link.
const LsParams2* DataParams(const LsExtract2* o) {
    // Null when the data group or its string is absent; RunTolerance and RunGap pass that null on
    // to the parameter accessors.
    return o->data_group && o->data_group->string ? &o->data_group->string->params : nullptr;
}
const LsParams2* ItemParams(const LsExtract2* o) {
    return o->item_group && o->item_group->string ? &o->item_group->string->params : nullptr;
}
// The run tolerance: through the one link the object has, 0 with both or neither.
int32_t RunTolerance(const LsExtract2* o) {
    const bool item = o->item_group != nullptr, data = o->data_group != nullptr;
    if (item == data) return 0;
    return ls_params2_geometry(item ? ItemParams(o) : DataParams(o)).row_tolerance;
}
int32_t RunGap(const LsExtract2* o) {
    // Goes through the data link even for an object that has just an item link, unlike
    // RunTolerance.
    return ls_params2_text(DataParams(o)).data_merge_param;
}

bool HasBox(const DocChar* c) { return c && c->box.x2 != 0 && c->box.y2 != 0; }

// Needs count below capacity, which the caller tests first, and a position from 0 to count; at
// count it appends. Characters and marks shift together, so marks[i] keeps describing chars[i].
void Insert(LsRun* run, int32_t at, DocChar* c, uint16_t mark) {
    std::memmove(run->chars + at + 1, run->chars + at, sizeof(DocChar*) * static_cast<size_t>(run->count - at));
    std::memmove(run->marks + at + 1, run->marks + at, sizeof(uint16_t) * static_cast<size_t>(run->count - at));
    run->chars[at] = c;
    run->marks[at] = mark;
    ++run->count;
}
// Drops pointers from the run and frees nothing, since the characters belong to the document.
void Erase(LsRun* run, int32_t from, int32_t to) {  // [from, to)
    std::memmove(run->chars + from, run->chars + to, sizeof(DocChar*) * static_cast<size_t>(run->count - to));
    std::memmove(run->marks + from, run->marks + to, sizeof(uint16_t) * static_cast<size_t>(run->count - to));
    run->count -= to - from;
}

uint32_t Packed1(const OcrBox& b) { return ls_pack(b.x1, b.y1); }
uint32_t Packed2(const OcrBox& b) { return ls_pack(b.x2, b.y2); }

// The first and last own entries, -1 when there is none.
void OwnSpan(const LsRun* run, int32_t* first, int32_t* last) {
    *first = *last = -1;
    for (int32_t i = 0; i < run->count; ++i)
        if (run->marks[i]) {
            if (*first < 0) *first = i;
            *last = i;
        }
}

// Cuts the run at the first gap above g after the own characters and drops
// what lies before the last gap above g before them.
void CutAtGaps(LsRun* run, int32_t g) {
    // Gaps between own characters do not cut, as the loops look just outside their span. With g
    // 10, neighbours at 30 to 50 and 70 to 80 and an own character starting at 85, the gap of 20
    // sets j to 1 and the gap of 5 leaves it, so the first neighbour goes.
    int32_t first, last;
    OwnSpan(run, &first, &last);
    if (first < 0) return;
    // The tail is cut first, because Erase shifts the entries and would make last stale.
    for (int32_t i = last + 1; i < run->count; ++i)
        if (static_cast<int32_t>(run->chars[i]->box.x1) - run->chars[i - 1]->box.x2 > g) {
            run->count = i;
            break;
        }
    int32_t j = 0;
    for (int32_t k = 1; k <= first; ++k)
        if (static_cast<int32_t>(run->chars[k]->box.x1) - run->chars[k - 1]->box.x2 > g) j = k;
    if (j > 0) Erase(run, 0, j);
}

}  // namespace

// Takes the object's own characters with mark 1, then inserts document characters from the same
// height with mark 0. A full run returns 0 with count set to capacity + 1, so callers must compare
// the two before reading the entries.
uint32_t ls_collect_run(const DocStructure* doc, const LsExtract2* o, LsRun* run) {
    if (!doc || !o || !run || !run->chars || !run->marks) return kLsMissing;
    run->count = 0;
    for (int32_t i = 0; o->chars && i < o->num; ++i) {
        if (!o->chars[i]) continue;
        if (run->count == run->capacity) {
            run->count = run->capacity + 1;
            return 0;
        }
        run->chars[run->count] = o->chars[i];
        run->marks[run->count++] = 1;
    }
    const int32_t a = RunTolerance(o);
    const int32_t top = o->area[1], bottom = o->area[3];
    for (uint32_t i = 0; i < doc->char_count && run->count > 0; ++i) {
        DocChar* c = doc->chars[i];
        // The comparisons are strict, so a character that merely touches the top or bottom edge is
        // not on the line.
        if (!HasBox(c) || !(c->box.y2 > top && c->box.y1 < bottom)) continue;
        bool covered = false;
        for (int32_t k = 0; k < run->count && !covered; ++k) {
            int16_t sa = 0, sb = 0;
            const OcrBox& b = run->chars[k]->box;
            if (b.x2 <= c->box.x1 || c->box.x2 <= b.x1 || b.y2 <= c->box.y1 || c->box.y2 <= b.y1) continue;
            if (const uint32_t r = ls_rect_overlap_permille(Packed1(c->box), Packed2(c->box), Packed1(b), Packed2(b), &sa, &sb))
                return r;
            // More than 850 per mille of either box counts as the same place. This also drops the
            // own characters when the scan meets them again, as each covers itself fully.
            covered = sa > 850 || sb > 850;
        }
        if (covered) continue;
        const int32_t left = c->box.x1, right = c->box.x2, n = run->count;
        int32_t at = -1;
        // The tolerance allows a small overlap with the neighbour: with a at 5, a character ending
        // at 102 still goes before a first one starting at 100, because 102 is below 105.
        if (right < a + run->chars[0]->box.x1) {
            at = 0;
        } else {
            // There is no break, so the last fitting slot wins if several fit. A character that
            // fits neither in front, between nor behind is left out.
            for (int32_t l = 1; l < n; ++l)
                if (run->chars[l - 1]->box.x2 < a + left && right < a + run->chars[l]->box.x1) at = l;
            if (at < 0 && run->chars[n - 1]->box.x2 < a + left) at = n;
        }
        if (at < 0) continue;
        if (run->count == run->capacity) {
            run->count = run->capacity + 1;
            return 0;
        }
        Insert(run, at, c, 0);
    }
    return 0;
}

uint32_t ls_gather_run2(const DocStructure* doc, const LsExtract2* o, LsRun* run) {
    const uint32_t r = ls_collect_run(doc, o, run);
    // A count above capacity marks overflow and is no usable length, so the run is returned uncut.
    if (r || run->count > run->capacity) return r;
    CutAtGaps(run, RunGap(o));
    return 0;
}

// Cuts at a fixed gap of 100 instead of the object's own, then trims both ends to the regions that
// the span of own characters lies in.
uint32_t ls_gather_run2_region(const DocStructure* doc, const LsExtract2* o, LsRun* run) {
    uint32_t r = ls_collect_run(doc, o, run);
    if (r || run->count > run->capacity) return r;
    CutAtGaps(run, 100);
    int32_t first, last;
    OwnSpan(run, &first, &last);
    if (first < 0) return 0;
    // The regions of the own characters, as their holders.
    const void* set[100];
    int32_t n = 0;
    // Marks are not looked at here, so a neighbour standing between two own characters adds its
    // region as well.
    for (int32_t i = first; i <= last; ++i) {
        const DocChar* c = run->chars[i];
        const void* v = c->block ? static_cast<const void*>(c->block->node) : nullptr;
        if (!v || std::find(set, set + n, v) != set + n) continue;
        // The set is full; a further distinct holder ends with 1 rather than writing past the
        // array.
        if (n == 100) return 1;
        set[n++] = v;
    }
    if (n == 0) {
        // No character in the span names a region holder, so the region that covers their joint
        // box stands in.
        DocRegion* region = nullptr;
        int32_t found = 0;
        if ((r = ls_common_region(doc, &region, &found, run->chars + first, last - first + 1))) return r;
        if (found) set[n++] = region->node;
    }
    auto inside = [&](const DocChar* c) {
        const void* v = c->block ? static_cast<const void*>(c->block->node) : nullptr;
        return v && std::find(set, set + n, v) != set + n;
    };
    // The first character outside the regions ends the run, even if later ones are inside again.
    // The loop after this does the same towards the front.
    for (int32_t i = last + 1; i < run->count; ++i)
        if (!inside(run->chars[i])) {
            run->count = i;
            break;
        }
    for (int32_t i = first - 1; i >= 0; --i)
        if (!inside(run->chars[i])) {
            Erase(run, 0, i + 1);
            break;
        }
    return 0;
}

// Finds the region that holds the joint box of the characters. The share of the box inside a
// region, less the shares inside its sub-nodes, must exceed 850 per mille: 900 with a sub-node
// taking 100 leaves 800 and is passed over. With no match, region stays null and count 0.
uint32_t ls_common_region(const DocStructure* doc, DocRegion** region, int32_t* count, DocChar* const* chars,
                          int32_t length) {
    if (region) *region = nullptr;
    if (count) *count = 0;
    if (!doc || !region || !count || !chars) return 0;
    // Starts inverted, so the first character's box replaces all four values.
    int32_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;
    bool any = false;
    for (int32_t i = 0; i < length; ++i) {
        const DocChar* c = chars[i];
        if (!c) continue;
        any = true;
        x1 = std::min<int32_t>(x1, c->box.x1);
        y1 = std::min<int32_t>(y1, c->box.y1);
        x2 = std::max<int32_t>(x2, c->box.x2);
        y2 = std::max<int32_t>(y2, c->box.y2);
    }
    if (!any) return 0;
    const uint32_t b1 = ls_pack(static_cast<uint16_t>(x1), static_cast<uint16_t>(y1));
    const uint32_t b2 = ls_pack(static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
    DocRegion* kept = nullptr;
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        DocRegion* g = doc->blocks[i];
        if (!g) continue;
        int16_t of_box = 0, of_region = 0;
        ls_rect_overlap_permille(b1, b2, Packed1(g->box), Packed2(g->box), &of_box, &of_region);
        int32_t v = of_box;
        for (uint32_t k = 0; g->sub_nodes && k < g->sub_node_count; ++k) {
            const DocNode* s = g->sub_nodes[k];
            if (!s) continue;
            int16_t sa = 0, sb = 0;
            ls_rect_overlap_permille(b1, b2, Packed1(s->box), Packed2(s->box), &sa, &sb);
            v -= sa;
        }
        if (v <= 850) continue;
        if (!kept) {
            kept = g;
            continue;
        }
        int16_t of_kept = 0, of_new = 0;
        ls_rect_overlap_permille(Packed1(kept->box), Packed2(kept->box), Packed1(g->box), Packed2(g->box), &of_kept,
                                 &of_new);
        // The overlap is the same area for both shares, so the larger share belongs to the smaller
        // box, and the larger region is kept. If the kept one lies inside g, its share is 1000 and
        // g replaces it; equal shares keep the earlier one.
        if (of_kept > of_new) kept = g;
    }
    if (kept) {
        *region = kept;
        *count = 1;
    }
    return 0;
}

// Sets found on a match and does not clear it otherwise, so the caller must initialise it.
uint32_t ls_char_in_cell_text2(const LsParams2* params, const DocChar* c, const char* text, int16_t* found) {
    if (!c || !text || !found) return 0;
    const LsParams2Text& words = ls_params2_text(params);
    const int32_t n = std::min<int32_t>(words.cands, kLsCharCands);
    const int32_t limit = words.dist_max;
    const size_t len = std::strlen(text);
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    for (int32_t k = 0; k < n; ++k) {
        if (ls_cand_dist(c, k) >= limit) continue;
        const uint16_t code = ls_cand_code(c, k);
        // A nonzero high byte means a two-byte character, and the text must be exactly that one
        // character: code 0x82A0 needs the bytes 82 A0, code 0x41 the single byte 41.
        if ((code >> 8) ? (len == 2 && t[0] == (code >> 8) && t[1] == (code & 0xFF)) : (len == 1 && t[0] == code)) {
            *found = 1;
            return 0;
        }
    }
    return 0;
}

uint32_t ls_sjis_codes(const char* bytes, uint16_t* codes, uint16_t length, uint16_t* count) {
    // Starts at 0 because the count is written out even when the conversion returns an error.
    int32_t n = 0;
    const uint32_t r = ls_string_codes(bytes, codes, length, &n);
    if (count) *count = static_cast<uint16_t>(n);
    return r;
}
