/*
 * Supplies the shared helpers of a logical-structure run: default parameters, overlap shares,
 * character matching and counting, and the set-up and release of work records. The matching
 * helpers compare a character's recognition candidates with short texts, and the collecting
 * functions gather the page characters around a keyword hit through one common walk. ls_work_init
 * empties a work record before a stage fills it; ls_free_sets releases the candidates, and ls_free
 * calls it before releasing the grid, cells and slots. Most functions return 0 or a kLs result
 * code, and results travel through out parameters.
 */
#include "ocr/logstructure/LsServices.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

// Clearing the record comes first, so a field given no value below reads as 0. The caller owns the
// record, and whatever it held before is overwritten without being released.
uint32_t ls_make_params(LsParams* p) {
    if (!p) return kLsMissing;
    std::memset(p, 0, sizeof *p);
    p->chars.base_dpi = 400;
    static const char* const kBars[14] = {"|", "I", "1", "l", "!", "i", "M", "N",
                                          "\x87\x56", "\x87\x55", "\x87\x54", "\x82\x50", "\x82\x8C", "\x82\x68"};
    for (int i = 0; i < 14; ++i) std::strcpy(p->chars.bar_strings[i], kBars[i]);
    p->chars.bar_ratio = 0.7f;
    p->chars.bar_min = 10;
    p->chars.bar_line_min = 0;
    LsParamsLimits& l = p->limits;
    l.char_cands = 4;
    l.own_check_cands = 5;
    l.char_dist_max = 1500;
    l.cand_dist_max = 1700;
    l.min_height_ratio = 0.5f;
    l.wide_char_ratio = 5.0f;
    l.distance_scale = 48.0f;
    l.edge_slack = 2;
    l.cell_rest_max = 10;
    // ls_char_is_separator compares these through ls_char_in_cell_text, which matches texts of one
    // or two bytes; a longer entry would never match.
    static const char* const kSeps[5] = {"\x81\x44", ".", "\x81\x46", ":", "\x81\x45"};
    for (int i = 0; i < 5; ++i) std::strcpy(l.separators[i], kSeps[i]);
    l.sep_scan_count = 3;
    l.sep_gap_factor = 5.0f;
    l.rescue_margin = 10;
    l.rescue_above_min = 0;
    l.rescue_above_max = 40;
    l.rescue_left_min = 0;
    l.rescue_left_max = 400;
    l.gap_factor = 1.5f;
    l.alignment_factor = 1.3f;
    // With words 1, 0, 3, 0 the tests on words[3] and words[1] fail and the one on words[0] holds,
    // so mode_rate becomes 1000. If no test held, it would keep the 0 from the memset.
    p->mode = {{1, 0, 3, 0}};
    // The mode rule: the last test that holds wins.
    if (p->mode.words[3] == 1) l.mode_rate = 1000;
    if (p->mode.words[1] == 1) l.mode_rate = 750;
    if (p->mode.words[0] == 1) l.mode_rate = 1000;
    l.word6 = 500;
    l.word12 = 0.33f;
    l.booking_min_height = 10;
    l.booking_bins = 150;
    l.boundary_color_scale = 30;
    l.booking_confidence = 700;
    l.boundary_before = l.boundary_after = 3;
    l.word29 = 5;
    static const char* const kCounters[12] = {"\x89\x7E", "\x91\x4B", "\x90\xE7", "\x96\x9C", "\x89\xAD", "\x95\x94",
                                              "\x8D\xFB", "\x91\x67", "\x94\x4E", "\x8C\x8E", "\x93\xFA", "\x81\xA7"};
    for (int i = 0; i < 12; ++i) std::strcpy(l.counter_chars[i], kCounters[i]);
    l.word41 = 4;
    l.word42 = 8;
    l.word43 = 10;
    // The lists from here on are positional: each value goes to the field at the same place in the
    // declaration. Inserting or reordering fields there shifts the defaults without any error as
    // long as the types still convert.
    p->area = {800, 900, 50, 10, 200, 15, 100, 30, 3};
    p->tree = {2, 20, 600, 100, 50, 150, 250, 500, 600, 500, 250, 0, 0, 900, 500,
               700, 8, 5, 50, 50, -100, -100, 1000, 400, 5, 5, 3};
    p->match = {3, 2, 15, 0.7f};
    p->score = {0.085f, 10};
    return 0;
}

// The record starts zeroed, so its bar_boxes pointer is null until a step sets it. The caller
// releases it with ls_free_booking.
uint32_t ls_make_booking(LsBooking** out) {
    if (!out) return kLsMissing;
    *out = static_cast<LsBooking*>(OCR_CALLOC(1, sizeof(LsBooking)));
    return *out ? 0 : kLsNoMemory;
}

// The box array belongs to the record and must go first, because its pointer is read from the
// record.
void ls_free_booking(LsBooking* b) {
    if (!b) return;
    OCR_FREE(b->bar_boxes);
    OCR_FREE(b);
}

// Each corner is packed as x in the low 16 bits and y in the high 16. The shares are the common
// area in thousandths of each box's own area. For a from (0,0) to (10,10) and b from (5,0) to
// (25,10), the common area is 5 by 10, so share_a is 500 and share_b is 250. Either output may be
// null.
uint32_t ls_rect_overlap_permille(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2, int16_t* share_a,
                                  int16_t* share_b) {
    const int64_t ax1 = a1 & 0xFFFF, ay1 = a1 >> 16, ax2 = a2 & 0xFFFF, ay2 = a2 >> 16;
    const int64_t bx1 = b1 & 0xFFFF, by1 = b1 >> 16, bx2 = b2 & 0xFFFF, by2 = b2 >> 16;
    const int64_t w = std::min(ax2, bx2) - std::max(ax1, bx1);
    const int64_t h = std::min(ay2, by2) - std::max(ay1, by1);
    int16_t sa = 0, sb = 0;
    // Both differences can be non-negative only when both boxes have ordered corners, so the areas
    // below are not negative and the shares stay within 0 to 1000. Boxes that merely touch pass
    // with a common area of 0.
    if (w >= 0 && h >= 0) {
        // The product can reach about 4.3e12 for full-range coordinates, which is why the
        // coordinates are held in 64 bits.
        const int64_t inter = 1000 * w * h;
        const int64_t area_a = (ax2 - ax1) * (ay2 - ay1);
        const int64_t area_b = (bx2 - bx1) * (by2 - by1);
        // A box without area keeps share 0, which avoids a division by zero.
        if (area_a != 0) sa = static_cast<int16_t>(inter / area_a);
        if (area_b != 0) sb = static_cast<int16_t>(inter / area_b);
    }
    if (share_a) *share_a = sa;
    if (share_b) *share_b = sb;
    return 0;
}

// Sets *found to 1 on a match and otherwise leaves it alone, so the caller must zero it first and
// can gather several texts in one flag. Null input also returns 0 and leaves the flag as it was.
uint32_t ls_char_in_cell_text(const LsParams* params, const LsBooking*, const DocChar* c, const char* text,
                              int16_t* found) {
    if (!c || !params || !text || !found) return 0;
    const size_t len = std::strlen(text);
    // The configured count is capped at kLsCharCands so that a large setting cannot ask for more
    // candidates than that.
    const int cands = std::min(params->limits.char_cands, kLsCharCands);
    for (int k = 0; k < cands; ++k) {
        const uint16_t code = ls_cand_code(c, k);
        if (ls_cand_dist(c, k) >= params->limits.cand_dist_max) continue;
        // A code with a zero high byte matches a one-byte text; any other code matches a two-byte
        // text, high byte first. Code 0x8144 thus matches the bytes 0x81 0x44, and code 0x2E
        // matches ".".
        const bool hit = (code >> 8) == 0
                             ? (len == 1 && static_cast<uint8_t>(text[0]) == code)
                             : (len == 2 && static_cast<uint8_t>(text[0]) == (code >> 8) &&
                                static_cast<uint8_t>(text[1]) == (code & 0xFF));
        if (hit) *found = 1;
    }
    return 0;
}

// Maps a single-byte character to its double-byte Shift-JIS code. Digits and letters are computed
// by offset, so '7' gives 0x824F + 7 = 0x8256; punctuation and half-width katakana go through
// tables. Control bytes and others outside these ranges come back unchanged, with a zero high
// byte.
uint16_t ls_mbbtombc(uint8_t b) {
    if (b >= '0' && b <= '9') return static_cast<uint16_t>(0x824F + (b - '0'));
    if (b >= 'A' && b <= 'Z') return static_cast<uint16_t>(0x8260 + (b - 'A'));
    if (b >= 'a' && b <= 'z') return static_cast<uint16_t>(0x8281 + (b - 'a'));
    if (b >= 0x20 && b <= 0x7E) {
        // Space and punctuation, in code order.
        static const uint16_t kPunct[] = {
            0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
            0x8143, 0x817C, 0x8144, 0x815E,                                                   // ' ' .. '/'
            0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197,                           // ':' .. '@'
            0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x814D,                                   // '[' .. '`'
            0x816F, 0x8162, 0x8170, 0x8160};                                                  // '{' .. '~'
        // Digits and letters have already returned, so four separate runs remain, of 16, 7, 6 and
        // 4 entries. The bases 0, 16, 23 and 29 are the running totals: '[' reads entry 23, which
        // is 0x816D. The order of the tests matters, since each relies on the earlier ones having
        // failed.
        int i;
        if (b <= '/') i = b - 0x20;
        else if (b <= '@') i = 16 + (b - ':');
        else if (b <= '`') i = 23 + (b - '[');
        else i = 29 + (b - '{');
        return kPunct[i];
    }
    if (b >= 0xA1 && b <= 0xDF) {
        // Half-width katakana and marks.
        static const uint16_t kKana[63] = {
            0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
            0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
            0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
            0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
            0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
        // The table has 63 entries, one for each byte from 0xA1 to 0xDF; 0xB1 reads entry 16,
        // which is 0x8341.
        return kKana[b - 0xA1];
    }
    return b;
}

// One flag serves all separators, because the helper never clears it. params must not be null
// here, while a null character gives false.
bool ls_char_is_separator(const LsParams* params, const LsBooking* stats, const DocChar* c) {
    int16_t found = 0;
    for (const auto& sep : params->limits.separators) ls_char_in_cell_text(params, stats, c, sep, &found);
    return found != 0;
}

// Pointers other than extras are dropped without being freed, so a record that still owns lists
// must go through ls_free first.
uint32_t ls_work_init(LsWork* table) {
    if (!table) return kLsMissing;
    // The class list and the node count are the caller's.
    const uint16_t class_count = table->extra_count, node_count = table->node_count;
    LsClassGroup** class_groups = table->extras;
    std::memset(table, 0, sizeof *table);
    table->extra_count = class_count;
    table->extras = class_groups;
    table->node_count = node_count;
    return 0;
}

namespace {

// Releases the candidate's own arrays and the record. The bookings and cells those arrays name,
// and the extract, node and keyword set, are left alone.
void FreeCandidate(LsCandidate* c) {
    if (!c) return;
    OCR_FREE(c->item_bookings);
    OCR_FREE(c->data_bookings);
    OCR_FREE(c->subcells);
    OCR_FREE(c);
}

// Accepts a null list and null entries, and releases the pointer array as well as the candidates.
void FreeCandidates(LsCandidate** list, uint16_t count) {
    for (uint16_t i = 0; list && i < count; ++i) FreeCandidate(list[i]);
    OCR_FREE(list);
}

// The lists of a sub-cell (not the record).
void FreeSubCellLists(LsCell* s) {
    // Just the arrays are released; the candidates and links they name are not followed.
    OCR_FREE(s->items);
    OCR_FREE(s->item_links);
    OCR_FREE(s->data);
    OCR_FREE(s->data_links);
    OCR_FREE(s->node_counts_a);
    OCR_FREE(s->node_counts_b);
}

}  // namespace

// Releases the pointer array alone, not what its entries point to, then nulls the caller's pointer
// and count so that a repeated call finds nothing to free.
uint32_t ls_free_item_list1(uint16_t* count, void** list) {
    if (list) {
        OCR_FREE(*list);
        *list = nullptr;
    }
    if (count) *count = 0;
    return 0;
}
uint32_t ls_free_item_list2(uint16_t* count, void** list) { return ls_free_item_list1(count, list); }

// After this call, cells, nodes and other records that still name these candidates hold stale
// pointers and must not follow them. The lists are nulled and their counts zeroed, so calling it
// again is harmless.
uint32_t ls_free_sets(LsWork* t) {
    if (!t) return 0;
    FreeCandidates(t->items, t->item_count);
    t->items = nullptr;
    t->item_count = 0;
    FreeCandidates(t->data, t->data_count);
    t->data = nullptr;
    t->data_count = 0;
    // A class group owns its matches: they stand in no other list of the table.
    for (uint16_t i = 0; t->extras && i < t->extra_count; ++i) {
        if (!t->extras[i]) continue;
        FreeCandidates(t->extras[i]->cands, t->extras[i]->count);
        OCR_FREE(t->extras[i]);
    }
    OCR_FREE(t->extras);
    t->extras = nullptr;
    t->extra_count = 0;
    return 0;
}

// Releases what the table owns and leaves the record itself to the caller. Only the node list, its
// count and the string total survive the final clearing, since the nodes are released elsewhere.
uint32_t ls_free(LsWork* t) {
    if (!t) return 0;
    ls_free_sets(t);
    OCR_FREE(t->x_lines);
    OCR_FREE(t->y_lines);
    // The corners of all rows lie in one block that starts at points[0], so one release covers
    // them. It must come before the row pointers are released; the grid below works the same way.
    if (t->points) OCR_FREE(t->points[0]);
    OCR_FREE(t->points);
    // The cells of a merged table form one block, so the lists of each cell are released first and
    // the block once. cell_counts is needed for that walk and therefore goes after it.
    for (uint16_t g = 0; t->groups && g < t->group_count; ++g) {
        if (!t->groups[g]) continue;
        for (uint16_t h = 0; t->cell_counts && h < t->cell_counts[g]; ++h) FreeSubCellLists(&t->groups[g][h]);
        OCR_FREE(t->groups[g]);
    }
    OCR_FREE(t->groups);
    OCR_FREE(t->cell_counts);
    for (uint16_t i = 0; t->slots && i < t->subcell_count; ++i) {
        OCR_FREE(t->slots[i].node_counts_a);
        OCR_FREE(t->slots[i].node_counts_b);
    }
    OCR_FREE(t->slots);
    if (t->grid) OCR_FREE(t->grid[0]);
    OCR_FREE(t->grid);
    // Unlike the grouped cells, each filler is an allocation of its own.
    for (uint16_t i = 0; t->fillers && i < t->filler_count; ++i) {
        if (!t->fillers[i]) continue;
        FreeSubCellLists(t->fillers[i]);
        OCR_FREE(t->fillers[i]);
    }
    OCR_FREE(t->fillers);
    LsNodeWork** nodes = t->nodes;
    const uint16_t node_count = t->node_count, string_total = t->string_total;
    std::memset(t, 0, sizeof *t);
    t->nodes = nodes;
    t->node_count = node_count;
    t->string_total = string_total;
    return 0;
}

namespace {

// The hit's characters and the live page characters on the same text band
// beside them, in order of x1, cut beyond the first gap wider than max_gap on
// either side; with same_cells, also cut at the first neighbour whose
// container holds none of the hit's own characters.
uint32_t CollectAround(const DocStructure* doc, const LsCandidate* cand, int32_t max_gap, bool same_cells,
                       DocChar** list, uint16_t* flags, int32_t* count) {
    *count = 0;
    if (!doc || !cand || !cand->extract) return kLsMissing;
    const LsExtract* e = cand->extract;
    // The hit's containers; more than 100 distinct ones is over the limit.
    const DocNode* own_cells[100];
    int own_count = 0;
    int32_t top = 0xFFFF, bottom = 0;
    // The union of the line boxes gives the vertical band in which neighbours are searched.
    // Containers are noted just for the same_cells case, and characters without one are skipped,
    // so own_cells never holds null.
    for (int32_t i = 0; i < e->num; ++i) {
        const DocChar* c = e->chars ? e->chars[i] : nullptr;
        if (!c) continue;
        const OcrBox& lb = ls_char_line_box(c);
        top = std::min<int32_t>(top, lb.y1);
        bottom = std::max<int32_t>(bottom, lb.y2);
        const DocNode* n = ls_char_container(c);
        if (!same_cells || !n) continue;
        if (std::find(own_cells, own_cells + own_count, n) != own_cells + own_count) continue;
        // Nothing has been allocated yet, so this early return has nothing to release.
        if (own_count == 100) return kLsOverLimit;
        own_cells[own_count++] = n;
    }
    // Entries: the hit's own characters, then the candidates beside them.
    struct Entry {
        DocChar* c;
        uint16_t flag;
    };
    // Room for the hit's characters plus the whole page is an upper bound, so the fills below need
    // no check. At least one entry is requested, because a zero-sized allocation may return null
    // and would look like lack of memory.
    const uint32_t total = static_cast<uint32_t>(e->num) + doc->char_count;
    auto* entries = static_cast<Entry*>(OCR_CALLOC(total ? total : 1, sizeof(Entry)));
    if (!entries) return kLsNoMemory;
    uint32_t n = 0;
    for (int32_t i = 0; i < e->num; ++i)
        if (e->chars && e->chars[i]) entries[n++] = {e->chars[i], 1};
    const uint32_t own_n = n;
    // Without characters of its own the hit has no band, so no neighbours are gathered and the
    // count stays 0.
    if (own_n > 0) {
        for (uint32_t i = 0; i < doc->char_count; ++i) {
            DocChar* c = doc->chars[i];
            if (!c || !c->block) continue;
            bool own = false;
            // Identity is by pointer, so a page character already entered as the hit's own is not
            // listed twice.
            for (uint32_t k = 0; k < own_n && !own; ++k) own = entries[k].c == c;
            if (own) continue;
            const OcrBox& lb = ls_char_line_box(c);
            if (lb.y2 < top || lb.y1 > bottom) continue;  // another text band
            entries[n++] = {c, 0};
        }
    }
    // The stable sort keeps the hit's own characters ahead of page characters with the same x1.
    std::stable_sort(entries, entries + n, [](const Entry& a, const Entry& b) { return a.c->box.x1 < b.c->box.x1; });
    // The span of the hit's own characters, then walk outwards.
    uint32_t first = n, last = 0;
    // Page characters that sort between the first and last own character stay in the result with
    // flag 0; the gap and container tests apply only outside this span.
    for (uint32_t i = 0; i < n; ++i)
        if (entries[i].flag) {
            first = std::min(first, i);
            last = i;
        }
    // A neighbour without a container is refused under same_cells, as null is never among the
    // hit's containers.
    auto neighbour_ok = [&](const Entry& en) {
        if (!same_cells) return true;
        const DocNode* cn = ls_char_container(en.c);
        return std::find(own_cells, own_cells + own_count, cn) != own_cells + own_count;
    };
    uint32_t lo = first, hi = last;
    if (first < n) {
        // Each gap is measured from the character accepted last, so a chain can reach further than
        // max_gap from the hit. With max_gap 100, an own x1 of 380 accepts a neighbour ending at
        // 300; if that one starts at 260, the next, ending at 150, is 110 away and stops the walk.
        // Overlapping characters give a negative gap and pass.
        while (lo > 0) {
            const Entry& prev = entries[lo - 1];
            if (entries[lo].c->box.x1 - static_cast<int32_t>(prev.c->box.x2) > max_gap || !neighbour_ok(prev)) break;
            --lo;
        }
        while (hi + 1 < n) {
            const Entry& next = entries[hi + 1];
            if (static_cast<int32_t>(next.c->box.x1) - entries[hi].c->box.x2 > max_gap || !neighbour_ok(next)) break;
            ++hi;
        }
    }
    int32_t out = 0;
    // The test on first keeps the loop from reading an entry when the list is empty, where lo and
    // hi are both 0.
    for (uint32_t i = lo; first < n && i <= hi; ++i) {
        // Entries beyond kLsCollectMax are counted but not stored, and the result is still 0. The
        // caller must provide that many slots in both arrays and compare *count with the limit
        // before reading them.
        if (out < kLsCollectMax) {
            list[out] = entries[i].c;
            flags[out] = entries[i].flag;
        }
        ++out;
    }
    *count = out;
    OCR_FREE(entries);
    return 0;
}

}  // namespace

uint32_t ls_collect_item_chars(const DocStructure* doc, const LsParams*, const LsBooking*, const LsCandidate* item,
                               DocChar** list, uint16_t* flags, int32_t* count) {
    // Item hits use a fixed gap of 100 and stop at the first neighbour outside the hit's
    // containers.
    return CollectAround(doc, item, 100, true, list, flags, count);
}

uint32_t ls_collect_data_chars(const DocStructure* doc, const LsParams*, const LsBooking*, const LsCandidate* data,
                               DocChar** list, uint16_t* flags, int32_t* count) {
    // Data hits take the allowed gap from the candidate's percent field and may cross containers.
    // The null test protects that read; CollectAround then reports the missing candidate.
    return CollectAround(doc, data, data ? data->percent : 0, false, list, flags, count);
}

// Takes over the array and its trees: the contents of each tree go before its record, and the
// array last. The caller's pointers are stale afterwards.
OCR_EXPORT void yobl_ocr_free_logical_tree(LogicalTree** trees, int32_t count) {
    if (!trees) return;
    for (int32_t t = 0; t < count; ++t) {
        logical_tree_release(trees[t]);
        OCR_FREE(trees[t]);
    }
    OCR_FREE(trees);
}

// Counts the hit's own characters, then the page characters lying far enough inside its area that
// touch none of them. A null doc or character list simply adds nothing.
uint32_t ls_count_chars_in_box(const DocStructure* doc, const LsParams* params, const LsBooking*, const LsExtract* e,
                               int32_t* count) {
    if (!count) return kLsMissing;
    *count = 0;
    if (!e) return kLsMissing;
    const uint16_t* area = e->area;
    auto nonzero = [](const OcrBox& b) { return b.x1 && b.y1 && b.x2 && b.y2; };
    int32_t n = 0;
    // An own character counts only if all four of its coordinates are non-zero.
    for (int32_t i = 0; e->chars && i < e->num; ++i)
        if (e->chars[i] && nonzero(e->chars[i]->box)) ++n;
    for (uint32_t i = 0; doc && doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        const uint16_t box[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
        int16_t inside = 0;
        ls_box_overlap(box, area, &inside, nullptr);
        // The share must exceed the threshold, not just reach it; without params the threshold is
        // 700.
        if (inside <= (params ? params->tree.char_area_share : 700)) continue;
        bool touches_own = false;
        for (int32_t k = 0; e->chars && k < e->num && !touches_own; ++k) {
            const DocChar* own = e->chars[k];
            if (!own) continue;
            const uint16_t ob[4] = {own->box.x1, own->box.y1, own->box.x2, own->box.y2};
            int16_t sa = 0, sb = 0;
            ls_box_overlap(box, ob, &sa, &sb);
            // A page character that is also one of the hit's own coincides with that box and is
            // dropped here, which avoids counting it twice.
            touches_own = sa > 0 && sb > 0;
        }
        if (touches_own) continue;
        // Counting stops at the first character over the limit, so *count then tells that the
        // limit was passed, not the full number.
        if (++n > kLsCollectMax) {
            *count = n;
            return kLsOverLimit;
        }
    }
    *count = n;
    // The limit is tested again because the own characters alone may exceed it without the page
    // loop adding any.
    return n > kLsCollectMax ? kLsOverLimit : 0;
}
