// Geometry and character routines of the logical-structure stages: cells
// under a rectangle, the region below an area, the characters of a row and
// of an area, and the test of a box over empty cells. None allocates.
#include "ocr/logstructure/LsServices.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// Edges count as inside, so a character box equal to the area passes. The array holds x1, y1, x2,
// y2 in that order, as it does wherever this file takes a box as an array.
bool Inside(const OcrBox& c, const uint16_t* box) {
    return c.x1 >= box[0] && c.y1 >= box[1] && c.x2 <= box[2] && c.y2 <= box[3];
}
// Hands back two overlap shares in per mille, the first belonging to a and the second to b. A
// small box lying on a large one therefore gives a high sa and a low sb, and callers pick the side
// they need.
void Shares(const OcrBox& a, const OcrBox& b, int16_t* sa, int16_t* sb) {
    ls_rect_overlap_permille(ls_pack(a.x1, a.y1), ls_pack(a.x2, a.y2), ls_pack(b.x1, b.y1), ls_pack(b.x2, b.y2), sa,
                             sb);
}
void Shares(const OcrBox& a, const uint16_t* b, int16_t* sa, int16_t* sb) {
    ls_rect_overlap_permille(ls_pack(a.x1, a.y1), ls_pack(a.x2, a.y2), ls_pack(b[0], b[1]), ls_pack(b[2], b[3]), sa,
                             sb);
}
bool Touches(const OcrBox& a, const OcrBox& b) {
    int16_t sa = 0, sb = 0;
    Shares(a, b, &sa, &sb);
    return sa > 0 && sb > 0;
}

// A list under construction: the caller's arrays, at most kLsCollectMax
// entries.
struct List {
    // chars and flags are parallel arrays owned by the caller, with entry i of one describing
    // entry i of the other. Insert, Erase and Keep must move both together. Both arrays need room
    // for kLsCollectMax entries, since that is the sole bound checked.
    DocChar** chars;
    uint16_t* flags;
    int32_t n;
    int32_t over = 0;  // entries that did not fit
    // Includes refused entries, so the value can be larger than the number of slots filled.
    // Whoever reads the arrays must bound the loop by kLsCollectMax as well as by this count.
    int32_t Count() const { return n + over; }
    // The index must lie in 0..n, where n appends. When the arrays are full nothing moves and
    // false comes back, so the caller must not treat position at as the new entry.
    bool Insert(int32_t at, DocChar* c, uint16_t flag) {
        if (n >= kLsCollectMax) {
            ++over;
            return false;
        }
        // The tail moves up one slot before the write. The ranges overlap, which is why this is
        // memmove and not memcpy.
        std::memmove(chars + at + 1, chars + at, static_cast<size_t>(n - at) * sizeof(DocChar*));
        std::memmove(flags + at + 1, flags + at, static_cast<size_t>(n - at) * sizeof(uint16_t));
        chars[at] = c;
        flags[at] = flag;
        ++n;
        return true;
    }
    void Erase(int32_t at) {
        std::memmove(chars + at, chars + at + 1, static_cast<size_t>(n - at - 1) * sizeof(DocChar*));
        std::memmove(flags + at, flags + at + 1, static_cast<size_t>(n - at - 1) * sizeof(uint16_t));
        --n;
    }
    // Keeps entries [from, to).
    void Keep(int32_t from, int32_t to) {
        // With from at 0 the kept entries already stand at the front, so lowering n is enough to
        // drop the tail.
        if (from > 0) {
            std::memmove(chars, chars + from, static_cast<size_t>(to - from) * sizeof(DocChar*));
            std::memmove(flags, flags + from, static_cast<size_t>(to - from) * sizeof(uint16_t));
        }
        n = to - from;
    }
};

// The row's own characters, then the page characters beside them on the
// row, each where it fits between its neighbours.
void CollectRow(const DocStructure* doc, const LsParams* params, const OcrBox& row, DocChar* const* own,
                int32_t own_count, List& l) {
    // Own characters go in first, in the order given and without a position test. The placement
    // below compares x positions of neighbouring entries, so it relies on that order running left
    // to right.
    for (int32_t i = 0; own && i < own_count; ++i)
        if (own[i]) l.Insert(l.n, own[i], 1);
    // Tolerance in pixels by which neighbours may overlap and still count as standing side by
    // side; 10 when no parameters are given.
    const int32_t t = params ? params->area.line_step : 10;
    for (uint32_t i = 0; doc && doc->chars && i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (!c || c->box.x2 == 0 || c->box.y2 == 0) continue;
        // Strict comparisons: a character that merely touches the row's top or bottom edge is not
        // on the row.
        if (!(row.y1 < c->box.y2 && c->box.y1 < row.y2)) continue;
        bool doubled = false;
        for (int32_t k = 0; k < l.n && !doubled; ++k) {
            int16_t sa = 0, sb = 0;
            Shares(c->box, l.chars[k]->box, &sa, &sb);
            // Either share is enough, so a small box lying inside a larger one counts as doubled
            // too. This is also what keeps the row's own characters from entering a second time
            // when the page list reaches them.
            doubled = sa > 850 || sb > 850;
        }
        if (doubled) continue;
        const int32_t x1 = c->box.x1, x2 = c->box.x2;
        int32_t at = -1;
        if (l.n == 0 || x2 < l.chars[0]->box.x1 + t) {
            at = 0;
        } else {
            // Looks for a slot from the right end. With t = 10 and neighbours ending at 100 and
            // starting at 130, a character spanning 95 to 135 fits, since 100 < 105 and 135 < 140.
            // One spanning 85 to 135 does not, since 100 < 95 fails.
            for (int32_t k = l.n - 1; k >= 1 && at < 0; --k)
                if (l.chars[k - 1]->box.x2 < x1 + t && x2 < l.chars[k]->box.x1 + t) at = k;
            if (at < 0 && l.chars[l.n - 1]->box.x2 < x1 + t) at = l.n;
        }
        // A character that fits no slot is dropped, because it overlaps its neighbours by more
        // than the tolerance allows. Flag 0 marks it as added, not own.
        if (at >= 0) l.Insert(at, c, 0);
    }
}

// First and last entries with flag 1; first = n when there is none.
void OwnSpan(const List& l, int32_t* first, int32_t* last) {
    *first = l.n;
    *last = -1;
    // Added characters may stand between own ones, so the span from first to last can contain
    // entries with flag 0.
    for (int32_t i = 0; i < l.n; ++i)
        if (l.flags[i] & 1) {
            if (*first == l.n) *first = i;
            *last = i;
        }
}

// Cuts the list at the first gap wider than g on either side of the own span.
void CutAtGaps(List& l, int32_t g) {
    int32_t first = 0, last = 0;
    OwnSpan(l, &first, &last);
    // Without an own character there is no anchor to measure from, and the list stays whole.
    if (last < 0) return;
    int32_t end = l.n;
    // Walks outward from the last own character. Gaps between own characters are never tested, so
    // the own span survives whole. With g = 100, a character ending at 500 keeps a neighbour
    // starting at 600 and loses one starting at 601, along with what follows it.
    for (int32_t i = last + 1; i < l.n; ++i)
        if (static_cast<int32_t>(l.chars[i]->box.x1) - l.chars[i - 1]->box.x2 > g) {
            end = i;
            break;
        }
    int32_t begin = 0;
    // Starts at first itself, so that the gap between the first own character and the entry before
    // it is tested.
    for (int32_t i = first; i >= 1; --i)
        if (static_cast<int32_t>(l.chars[i]->box.x1) - l.chars[i - 1]->box.x2 > g) {
            begin = i;
            break;
        }
    l.Keep(begin, end);
}

const OcrBox BoxOf(const uint16_t* b) { return OcrBox{b[0], b[1], b[2], b[3]}; }

// The area routines' shared insertion by x1 and removal of region-less
// doubles beside the new entry.
void InsertByX(List& l, DocChar* c, uint16_t flag, int32_t join_share) {
    // Position 0 stands when the list is empty or when the new x1 is smaller than that of the
    // entries present. An entry with the same x1 as the last one goes behind it.
    int32_t at = 0;
    if (l.n > 0 && c->box.x1 >= l.chars[l.n - 1]->box.x1) {
        at = l.n;
    } else {
        for (int32_t k = l.n - 2; k >= 0; --k)
            if (l.chars[k]->box.x1 <= c->box.x1 && l.chars[k + 1]->box.x1 >= c->box.x1) {
                at = k + 1;
                break;
            }
    }
    // After a refused insertion, at does not point to the new character, so the clean-up below
    // must not run.
    if (!l.Insert(at, c, flag)) return;
    // Returns the index to remove, or -1 to keep both. Two entries with a region, or two without,
    // are never doubles here. Otherwise one share above join_share is enough, and the entry that
    // has a region wins.
    auto doubles = [&](int32_t a, int32_t b) {
        const bool ra = l.chars[a]->block != nullptr, rb = l.chars[b]->block != nullptr;
        if (ra == rb) return -1;
        int16_t sa = 0, sb = 0;
        Shares(l.chars[a]->box, l.chars[b]->box, &sa, &sb);
        if (sa <= join_share && sb <= join_share) return -1;
        return ra ? b : a;  // the one without a region
    };
    // Removing the left neighbour shifts the new entry down one slot, hence the decrement, and the
    // next neighbour is then compared. If the new entry is the one removed, there is nothing left
    // to compare.
    while (at > 0) {
        const int32_t gone = doubles(at - 1, at);
        if (gone < 0) break;
        l.Erase(gone);
        if (gone == at) return;
        --at;
    }
    // Here at stays put: erasing at + 1 brings the following entry into that slot for the next
    // round.
    while (at + 1 < l.n) {
        const int32_t gone = doubles(at, at + 1);
        if (gone < 0) break;
        l.Erase(gone);
        if (gone == at) return;
    }
}

// Compares candidate codes in rank order and ignores their distances.
bool SameCandidates(const DocChar& a, const DocChar& b) {
    for (int k = 0; k < kLsCharCands; ++k)
        if (ls_cand_code(&a, k) != ls_cand_code(&b, k)) return false;
    return true;
}

}  // namespace

// Totals the cells of the tables that are not skipped and counts those that overlap the rectangle
// given by its two packed corners. Either output may be null.
uint32_t ls_count_cells_over(DocTable* const* tables, uint32_t table_count, int32_t* cell_count, uint32_t corner1,
                             uint32_t corner2, int32_t* overlap_count) {
    int32_t cells = 0, over = 0;
    for (uint32_t t = 0; tables && t < table_count; ++t) {
        const DocTable* table = tables[t];
        if (!table || ls_table_skipped(table)) continue;
        cells += static_cast<int32_t>(ls_table_cell_count(table));
        for (uint32_t c = 0; c < ls_table_cell_count(table); ++c) {
            const DocNode* cell = ls_table_cells(table)[c];
            if (!cell) continue;
            const OcrBox& b = cell->box;
            // An all-zero box marks a cell without a place on the page, so it is taken back out of
            // the total added above.
            if (b.x1 == 0 && b.y1 == 0 && b.x2 == 0 && b.y2 == 0) {
                --cells;
                continue;
            }
            int16_t sa = 0, sb = 0;
            ls_rect_overlap_permille(corner1, corner2, ls_pack(b.x1, b.y1), ls_pack(b.x2, b.y2), &sa, &sb);
            if (sa != 0 && sb != 0) ++over;
        }
    }
    if (cell_count) *cell_count = cells;
    if (overlap_count) *overlap_count = over;
    return 0;
}

// Finds the nearest ruled line under the area with no character between them. The return value is
// 0 in every case; a null *out is what tells the caller that no line qualified.
uint32_t ls_region_below(const uint16_t* area, const DocStructure* doc, DocRegion** out, const LsParams* params,
                         const LsBooking*) {
    if (!out) return 0;
    *out = nullptr;
    if (!area || !doc) return 0;
    const int32_t reach = params ? params->area.underline_distance : 200;
    int32_t best_top = 0;
    for (uint32_t i = 0; doc->blocks && i < doc->block_count; ++i) {
        DocRegion* r = doc->blocks[i];
        if (!r || r->kind != kLsRegionRuledLine) continue;
        if (!(r->box.x1 < area[2] && area[0] < r->box.x2)) continue;
        // The two y values are ordered here because the code does not rely on y1 being the smaller
        // one for a ruled line.
        const int32_t top = std::min(r->box.y1, r->box.y2), bottom = std::max(r->box.y1, r->box.y2);
        // With the area's bottom at 400 and a reach of 200, tops from 400 to 599 qualify and 600
        // does not.
        if (top < area[3] || top - area[3] >= reach) continue;
        const int32_t ux1 = std::min<int32_t>(area[0], r->box.x1), ux2 = std::max<int32_t>(area[2], r->box.x2);
        bool blocked = false;
        for (uint32_t k = 0; doc->chars && k < doc->char_count && !blocked; ++k) {
            const DocChar* c = doc->chars[k];
            if (!c) continue;
            // A character blocks only when it lies wholly within the joint width of area and line,
            // and between the area's bottom and the line's bottom. One that starts above the
            // area's bottom, such as the area's own text, does not block.
            blocked = c->box.x1 >= ux1 && c->box.x2 <= ux2 && c->box.y1 >= area[3] && c->box.y2 <= bottom;
        }
        if (blocked) continue;
        // The strict comparison keeps the earlier block when two lines have the same top.
        if (!*out || top < best_top) {
            *out = r;
            best_top = top;
        }
    }
    return 0;
}

// Clears *out before the early return, so a match without an extract reads as no line found.
uint32_t ls_region_below_of(const LsCandidate* match, const DocStructure* doc, DocRegion** out,
                            const LsParams* params, const LsBooking* booking) {
    if (out) *out = nullptr;
    if (!match || !match->extract) return 0;
    return ls_region_below(match->extract->area, doc, out, params, booking);
}

uint32_t ls_region_below_of_node(const LsExtract* hit, const DocStructure* doc, DocRegion** out,
                                 const LsParams* params, const LsBooking* booking) {
    if (out) *out = nullptr;
    if (!hit) return 0;
    return ls_region_below(hit->area, doc, out, params, booking);
}

// Takes the row's box and own characters from a text line and applies no gap cut. The count is
// zeroed before the other arguments are checked, so it reads 0 after kLsMissing.
uint32_t ls_collect_row_chars(const DocStructure* doc, const LsParams* params, const LsBooking*, const DocLine* row,
                              DocChar** list, uint16_t* flags, int32_t* count) {
    if (!count) return kLsMissing;
    *count = 0;
    if (!row || !list || !flags) return kLsMissing;
    List l{list, flags, 0};
    CollectRow(doc, params, row->box, row->chars, static_cast<int32_t>(row->char_count), l);
    *count = l.Count();
    return 0;
}

uint32_t ls_collect_row_chars_gap(const DocStructure* doc, const LsParams* params, const LsBooking*,
                                  const LsCandidate* match, DocChar** list, uint16_t* flags, int32_t* count) {
    if (!count) return kLsMissing;
    *count = 0;
    if (!match || !match->extract || !list || !flags) return kLsMissing;
    const LsExtract* e = match->extract;
    List l{list, flags, 0};
    CollectRow(doc, params, BoxOf(e->area), e->chars, e->num, l);
    // The match's percent value serves here as the widest gap allowed, in pixels, and not as a
    // share.
    CutAtGaps(l, match->percent);
    *count = l.Count();
    return 0;
}

uint32_t ls_collect_row_chars_region(const DocStructure* doc, const LsParams* params, const LsBooking*,
                                     const LsCandidate* match, DocChar** list, uint16_t* flags, int32_t* count) {
    if (!count) return kLsMissing;
    *count = 0;
    if (!match || !match->extract || !list || !flags) return kLsMissing;
    const LsExtract* e = match->extract;
    List l{list, flags, 0};
    CollectRow(doc, params, BoxOf(e->area), e->chars, e->num, l);
    CutAtGaps(l, 100);
    // The cut may have shifted the entries, so the own span is looked up again before indices are
    // used.
    int32_t first = 0, last = 0;
    OwnSpan(l, &first, &last);
    if (last >= 0) {
        const DocBlock* regions[100];
        int32_t region_count = 0;
        for (int32_t i = first; i <= last; ++i) {
            if (!(l.flags[i] & 1)) continue;
            // A null region is recorded like a real one. If an own character has no region, added
            // characters without a region therefore count as belonging.
            const DocBlock* r = l.chars[i]->block;
            if (std::find(regions, regions + region_count, r) != regions + region_count) continue;
            // The array is full and one more distinct region turned up. *count is still 0 at this
            // point, although the caller's arrays have been written.
            if (region_count == 100) return kLsOverLimit;
            regions[region_count++] = r;
        }
        auto own = [&](int32_t i) {
            return std::find(regions, regions + region_count, l.chars[i]->block) != regions + region_count;
        };
        int32_t end = l.n, begin = 0;
        // From the own span outward, the list ends at the first character of a foreign region,
        // even if later ones belong again. Added characters inside the span are not tested.
        for (int32_t i = last + 1; i < l.n; ++i)
            if (!own(i)) {
                end = i;
                break;
            }
        for (int32_t i = first - 1; i >= 0; --i)
            if (!own(i)) {
                begin = i + 1;
                break;
            }
        l.Keep(begin, end);
    }
    *count = l.Count();
    return 0;
}

// Gathers the characters inside the item's box (bit 1) and the data's box (bit 2) into one list
// ordered by x1. A character inside both boxes is entered once with value 3 when both conditions
// hold.
uint32_t ls_collect_area_cells(const DocStructure* doc, const LsParams* params, const LsBooking*,
                               const LsCandidate* item, const LsCandidate* data, DocChar** list, uint16_t* bits,
                               int32_t* count) {
    if (!count) return kLsMissing;
    *count = 0;
    if (!doc || !item || !data || !item->extract || !data->extract || !list || !bits) return kLsMissing;
    const LsExtract* a1 = item->extract;
    const uint16_t* box2 = data->extract->area;
    const int32_t join = params ? params->area.cover_min : 800;
    // Null entries are left out, so an extract whose array holds only nulls counts as having no
    // characters of its own.
    int32_t own_count = 0;
    for (int32_t k = 0; a1->chars && k < a1->num; ++k)
        if (a1->chars[k]) ++own_count;
    List l{list, bits, 0};
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (!c) continue;
        const bool region = c->block != nullptr;
        uint16_t flag = 0;
        if (Inside(c->box, a1->area)) {
            bool touches = false, same = false;
            for (int32_t k = 0; a1->chars && k < a1->num; ++k) {
                const DocChar* o = a1->chars[k];
                if (!o) continue;
                touches = touches || Touches(c->box, o->box);
                same = same || (std::memcmp(&c->box, &o->box, sizeof(OcrBox)) == 0 && SameCandidates(*c, *o));
            }
            // Bit 1 goes to a character with a region when the item has no own characters or when
            // it touches none of them. An exact copy of an own character, with equal box and
            // candidate codes, gets it even without a region. One that overlaps an own character
            // but differs from it does not.
            if ((own_count == 0 && region) || (!touches && region) || same) flag = 1;
        }
        if (region && Inside(c->box, box2)) flag |= 2;
        if (flag) InsertByX(l, c, flag, join);
    }
    *count = l.Count();
    return 0;
}

uint32_t ls_collect_covering_chars(const DocStructure* doc, const LsParams* params, const LsBooking*,
                                   const LsCandidate* item, const LsCandidate* data, DocChar** list, uint16_t* bits,
                                   int32_t* count) {
    if (!count) return kLsMissing;
    *count = 0;
    if (!doc || !item || !data || !item->extract || !data->extract || !list || !bits) return kLsMissing;
    const int32_t join = params ? params->area.cover_min : 800;
    const int32_t cover = params ? params->tree.char_area_share : 700;
    List l{list, bits, 0};
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        // Only characters with a region go on, so InsertByX merely sorts here: its removal of
        // doubles needs a pair in which one has none.
        if (!c || !c->block) continue;
        int16_t own = 0, of1 = 0, of2 = 0;
        Shares(c->box, item->extract->area, &own, &of1);
        Shares(c->box, data->extract->area, &own, &of2);
        // The shares tested are those of the two areas, not the character's own: the character
        // must cover more than the limit (700 per mille by default) of an area to get its bit.
        const uint16_t flag = static_cast<uint16_t>((of1 > cover ? 1 : 0) | (of2 > cover ? 2 : 0));
        if (flag) InsertByX(l, c, flag, join);
    }
    *count = l.Count();
    return 0;
}

// Lists the document cells that enclose the box, edges included. The array comes from OCR_MALLOC
// and passes to the caller, who must release it. When no cell encloses the box the result is 0
// with a null list.
uint32_t ls_find_containers(const DocStructure* doc, const uint16_t* box, DocNode*** list, int32_t* count) {
    if (list) *list = nullptr;
    if (count) *count = 0;
    if (!doc || !box || !list || !count) return 0;
    auto holds = [box](const DocNode* cell) {
        const OcrBox& c = cell->box;
        return c.x1 <= box[0] && c.y1 <= box[1] && c.x2 >= box[2] && c.y2 >= box[3];
    };
    // The first entry of the document's cell list is the page, never a container here.
    DocNode* const* cells = ls_doc_cells(doc);
    const uint32_t cell_count = ls_doc_cell_count(doc);
    int32_t n = 0;
    // The first pass only counts, so that the array can be allocated at its exact size; the second
    // applies the same test and fills it.
    for (uint32_t i = 1; i < cell_count; ++i)
        if (cells[i] && holds(cells[i])) ++n;
    if (n == 0) return 0;
    auto** out = static_cast<DocNode**>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(DocNode*)));
    if (!out) return kLsNoMemory;
    int32_t k = 0;
    for (uint32_t i = 1; i < cell_count && k < n; ++i)
        if (cells[i] && holds(cells[i])) out[k++] = cells[i];
    *list = out;
    *count = k;
    return 0;
}

// Tells whether the rectangle lies mostly over cell space that holds no blocks. Each work is
// judged separately, and the first one that passes sets the flag and ends the search.
uint32_t ls_box_over_empty_cells(const LsWork* works, uint32_t work_count, uint32_t corner1, uint32_t corner2,
                                 uint16_t* flag) {
    if (flag) *flag = 0;
    constexpr int32_t kMaxCells = 1999;
    const LsCell* seen[kMaxCells];
    for (uint32_t w = 0; works && w < work_count; ++w) {
        const LsWork& t = works[w];
        if (!t.grid || !t.x_lines || !t.y_lines) continue;
        int32_t n = 0;
        // Besides the work's own limits, r + 1 and c + 1 must be valid line indices, since a grid
        // box needs a line on both sides.
        for (uint16_t r = t.row_first; r < t.row_end && r + 1 < t.y_count; ++r) {
            for (uint16_t c = t.col_first; c < t.col_end && c + 1 < t.x_count; ++c) {
                const LsSubCell* box = t.grid[r] ? t.grid[r][c] : nullptr;
                const LsCell* cell = box ? box->owner : nullptr;
                if (!cell || !cell->used || !cell->doc_cell || !cell->doc_cell->owner) continue;
                // A cell spanning several grid boxes is met once per box. Without this test its
                // area would be added repeatedly to the sums below.
                if (std::find(seen, seen + n, cell) != seen + n) continue;
                if (n == kMaxCells) return kLsMissing;
                seen[n++] = cell;
            }
        }
        int32_t grid_sum = 0, content_sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            const LsCell* cell = seen[i];
            // col_end and row_end are used as indices into the line arrays just below, so a cell
            // reaching past them is left out.
            if (cell->col_end >= t.x_count || cell->row_end >= t.y_count) continue;
            const uint32_t g1 = ls_pack(t.x_lines[cell->col_first], t.y_lines[cell->row_first]);
            const uint32_t g2 = ls_pack(t.x_lines[cell->col_end], t.y_lines[cell->row_end]);
            int16_t of_rect = 0, other = 0;
            ls_rect_overlap_permille(corner1, corner2, g1, g2, &of_rect, &other);
            grid_sum += of_rect;
            const DocNode* dc = cell->doc_cell;
            for (uint32_t k = 0; dc->blocks && k < dc->block_count; ++k) {
                if (!dc->blocks[k]) continue;
                const OcrBox& b = dc->blocks[k]->box;
                ls_rect_overlap_permille(corner1, corner2, ls_pack(b.x1, b.y1), ls_pack(b.x2, b.y2), &of_rect, &other);
                content_sum += of_rect;
            }
        }
        // Both sums are shares of the rectangle in per mille. If its cells cover 400 and 500 of it
        // and their blocks 300, the difference is 600 and the flag is set; with blocks covering
        // 400 it is exactly 500 and the flag stays 0.
        if (grid_sum - content_sum > 500) {
            if (flag) *flag = 1;
            return 0;
        }
    }
    return 0;
}
