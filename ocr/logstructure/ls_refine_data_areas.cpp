// The data-area refinement of the first generation: where an item and its
// data share a cell, the cell's characters are split at the most likely
// boundary into an item box and a data box; an open data area (its pattern
// starts or ends with '*') grows over the text that continues it, into a
// ruled region below it and to the right.
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Words of the boundary search: the colour-difference scale, the
// characters looked at before and after the first candidate boundary, and
// the reach of a chained character.
constexpr float kRfColourScale = 30.0f;
constexpr int32_t kRfBefore = 3, kRfAfter = 3, kRfChainReach = 19;

// Corners in the order x1, y1, x2, y2, the same order as the four-element area arrays, but in 32
// bits.
struct RfBox {
    int32_t v[4];
};

RfBox RfCharBox(const DocChar* c) { return {{c->box.x1, c->box.y1, c->box.x2, c->box.y2}}; }
// Both ends are inclusive, and list[from] is read unconditionally, so the range must hold at least
// one character.
RfBox RfUnion(DocChar* const* list, int32_t from, int32_t to) {
    RfBox b = RfCharBox(list[from]);
    for (int32_t k = from + 1; k <= to; ++k) {
        const RfBox c = RfCharBox(list[k]);
        b.v[0] = std::min(b.v[0], c.v[0]);
        b.v[1] = std::min(b.v[1], c.v[1]);
        b.v[2] = std::max(b.v[2], c.v[2]);
        b.v[3] = std::max(b.v[3], c.v[3]);
    }
    return b;
}
// The narrowing loses nothing here, since the stored values are minima and maxima of 16-bit
// character coordinates.
void RfStore(const RfBox& b, uint16_t* out) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint16_t>(b.v[k]);
}

// Weighs boundary k, the one between characters k and k + 1, by its place relative to the
// candidates i and j. With i = 6, j = 4 and n = 12 the window is 1 to 9: boundary 4 gets 1.5,
// boundary 3 gets 0.5, boundary 7 gets 1, and boundary 10 gets 0 and cannot win.
float RfPositionWeight(int32_t k, int32_t i, int32_t j, int32_t n) {
    const int32_t lo = std::max(std::min(i, j) - kRfBefore, 0), hi = std::min(std::max(i, j) + kRfAfter, n - 2);
    if (k < lo || k > hi) return 0.0f;
    return k == j ? 1.5f : k < j ? 0.5f : 1.0f;
}

// The split of a row of characters; with item_only the product takes the
// position weight and the separator score alone and only the item box is
// written.
uint32_t RfSplit(const LsParams* params, const LsBooking* stats, DocChar* const* list, int32_t n,
                 const uint16_t* flags, uint16_t* item_box, uint16_t* data_box, bool item_only) {
    // Must come before the work arrays are used, as they hold kLsCollectMax entries on the stack.
    if (n > kLsCollectMax) return kLsOverLimit;
    if (!list || !flags || !item_box || n < 2) return 0;
    // Boxes without any overlap are already apart and stay as they are. The item-only call passes
    // a null data box, so this test has to be skipped for it.
    if (!item_only) {
        int16_t a = 0, b = 0;
        ls_box_overlap(item_box, data_box, &a, &b);
        if (a == 0 && b == 0) return 0;
    }
    // Flag bit 1 marks item characters and bit 2 data characters. j is the end of the first item
    // run that is followed by something else, and i is the boundary just before the first data
    // character. Flags 1 1 0 2 2 give j = 1, first_data = 3 and i = 2.
    int32_t j = -1, first_data = -1, last_item = -1;
    for (int32_t k = 0; k < n; ++k) {
        if (flags[k] & 1) last_item = k;
        if (j < 0 && (flags[k] & 1) && k + 1 < n && !(flags[k + 1] & 1)) j = k;
        if (first_data < 0 && (flags[k] & 2)) first_data = k;
    }
    if (j < 0) j = std::max(last_item, 0);
    int32_t i = first_data >= 0 ? first_data - 1 : n - 1;
    // Data that starts before the item run ends would put i left of j, even at -1 when the first
    // character is data, so i is raised to j.
    if (i < j) i = j;
    // One character without a valid colour turns the colour term off for the whole row, because
    // differences against it would mean nothing.
    bool coloured = true;
    for (int32_t k = 0; k < n && coloured; ++k) coloured = list[k]->text_color.valid != 0;
    float colour[kLsCollectMax], smooth[kLsCollectMax], gap[kLsCollectMax];
    int32_t widest = 0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (coloured) {
            const ColorEntry& p = list[k]->text_color.measured;
            const ColorEntry& q = list[k + 1]->text_color.measured;
            const float dr = static_cast<float>(p.red - q.red), dg = static_cast<float>(p.green - q.green),
                        db = static_cast<float>(p.blue - q.blue);
            // The mean squared channel difference in units of the colour scale: a difference of 30
            // in all three channels gives 1.0.
            colour[k] = (dr * dr + dg * dg + db * db) / 3.0f / (kRfColourScale * kRfColourScale);
        }
        // The added one keeps the gap positive for touching characters, so the gap factor below
        // cannot wipe out a boundary. Overlapping characters count by the size of their overlap.
        gap[k] = static_cast<float>(std::abs(list[k + 1]->box.x1 - list[k]->box.x2) + 1);
        widest = std::max(widest, static_cast<int32_t>(gap[k]));
    }
    const int32_t bounds = n - 1;
    for (int32_t k = 0; k < bounds; ++k) {
        // Without colours the factor is a neutral 1, which leaves position, separator and gap to
        // decide.
        if (!coloured) {
            smooth[k] = 1.0f;
            continue;
        }
        const float next = k + 1 < bounds ? colour[k + 1] : 0.0f;
        const float s = k == 0 ? (colour[0] + 3.0f * next) / 4.0f : (colour[k - 1] + 3.0f * colour[k] + next) / 5.0f;
        // The offset of 1 keeps boundaries between equally coloured characters in play. For an
        // inner boundary with differences 0, 1, 0 around it, s is 3 / 5 = 0.6 and the factor 7.
        smooth[k] = 10.0f * s + 1.0f;
    }
    int32_t d = -1;
    float top = 0.0f;
    for (int32_t k = 0; k < bounds; ++k) {
        // A separator counts for the boundary after it, so it stays with the item. For flags 1 1 0
        // 2 2 with a separator at index 2, the item-only products are 0.5, 1.5, 11 and 1, and the
        // cut falls after index 2.
        const float sep = ls_char_is_separator(params, stats, list[k]) ? 11.0f : 1.0f;
        float p = RfPositionWeight(k, i, j, n) * sep;
        // Gaps matter only once the widest reaches 20. With a widest gap of 40 that boundary gets
        // a factor of 4, while a gap of 5 gets 0.5.
        if (!item_only) p *= smooth[k] * (widest < 20 ? 1.0f : 4.0f * gap[k] / static_cast<float>(widest));
        // The strict comparison keeps the leftmost boundary when products are equal.
        if (p > top) {
            top = p;
            d = k;
        }
    }
    if (d < 0) return 0;
    // The item box is rebuilt from the characters up to the cut, whatever their flags, and
    // replaces the old box instead of being merged with it.
    RfStore(RfUnion(list, 0, d), item_box);
    if (item_only) return 0;
    // The data box starts at the first data character, but not before the cut. With flags 1 1 0 2
    // 2 and a cut after index 1 it starts at index 3, so the character at index 2 lands in neither
    // box.
    const int32_t start = std::max(first_data >= 0 ? first_data : d + 1, d + 1);
    if (start < n) RfStore(RfUnion(list, start, n - 1), data_box);
    return 0;
}

// Demands a positive share on both sides, which is stricter than the test in RfSplit, where one
// non-zero share is enough to go on.
bool RfOverlap(const uint16_t* a, const uint16_t* b) {
    int16_t sa = 0, sb = 0;
    ls_box_overlap(a, b, &sa, &sb);
    return sa > 0 && sb > 0;
}

// Links a working node to the output tree through meta_node_id and the node's attr. The first
// match wins, and null means the tree has no cell that could be adjusted.
LogicalNode* RfTreeNode(const LogicalTree* tree, const LsNodeWork* w) {
    if (!w || !w->info) return nullptr;
    for (int32_t i = 0; tree->nodes && i < tree->node_count; ++i)
        if (tree->nodes[i] && tree->nodes[i]->meta_node_id == w->info->attr) return tree->nodes[i];
    return nullptr;
}

// Cells are addressed by pick number: pick j of a node belongs to its cell j. A tree node with
// fewer cells than picks yields null for the surplus.
LogicalString* RfCell(const LogicalNode* n, int32_t j) {
    return n && n->connected && j < n->connected_count ? n->connected[j] : nullptr;
}

// The working boxes are unsigned and the tree's boxes are signed 16-bit, hence the casts.
void RfSetCellBox(LogicalString* c, const uint16_t* box) {
    c->box.x1 = static_cast<int16_t>(box[0]);
    c->box.y1 = static_cast<int16_t>(box[1]);
    c->box.x2 = static_cast<int16_t>(box[2]);
    c->box.y2 = static_cast<int16_t>(box[3]);
}

// The wild cards of a data candidate's pattern: bit 1 leading, bit 2 trailing.
int32_t RfWildcards(const LsCandidate* data) {
    // The leading star is looked for in the first piece of the first pattern, the trailing star in
    // the last piece of the last pattern. So \"*ab\" gives 1, \"ab*\" gives 2 and a lone \"*\"
    // gives 3. A missing definition gives 0, which means closed on both sides.
    const LsStringInfo* si = data->string_info;
    const LsNodeWork* w = data->node;
    if (!si || !w || !w->info || !w->info->def || si->string_no >= w->info->def->string_count) return 0;
    const LsStringDef& s = w->info->def->strings[si->string_no];
    if (!s.patterns || s.pattern_count <= 0) return 0;
    int32_t bits = 0;
    const LsPatternDef& first = s.patterns[0];
    if (first.pieces && first.piece_count > 0 && first.pieces[0].text && first.pieces[0].text[0] == '*') bits |= 1;
    const LsPatternDef& last = s.patterns[s.pattern_count - 1];
    if (last.pieces && last.piece_count > 0) {
        const char* t = last.pieces[last.piece_count - 1].text;
        const size_t len = t ? std::char_traits<char>::length(t) : 0;
        if (len && t[len - 1] == '*') bits |= 2;
    }
    return bits;
}

// Compares cell identity, not position. Two candidates without any cell also match, as null equals
// null, so pairs outside a grid are refined too.
bool RfFirstCellsMatch(const LsCandidate* a, const LsCandidate* b) {
    const LsCell* fa = a->subcells && a->subcell_count ? a->subcells[0] : nullptr;
    const LsCell* fb = b->subcells && b->subcell_count ? b->subcells[0] : nullptr;
    return fa == fb;
}

// Grows a data box over the region below it and the characters that
// continue it to the right.
uint32_t RfGrowBelow(const DocStructure* doc, const LsParams* params, const LogicalTree* tree, const LogicalNode* node,
                     const LogicalString* record, uint16_t* box, bool right_only) {
    // Without a region the box is left untouched and the chaining to the right is not tried
    // either. Otherwise the region step runs first, so that chaining starts from the already
    // widened right edge.
    const DocRegion* region = nullptr;
    ls_find_underline(box, doc, &region, params);
    if (!region) return 0;
    if (right_only)
        ls_extend_right_over_region(box, doc, region, tree, node, record);
    else
        ls_extend_over_region(box, doc, region, tree, node, record);
    return ls_chain_right(box, doc, nullptr, tree, node, record);
}

}  // namespace

// Both boxes are input and output: their overlap decides whether a split is tried, and the split
// then overwrites them.
uint32_t ls_split_item_data(const LsParams* params, const LsBooking* stats, DocChar* const* list, int32_t count,
                            const uint16_t* flags, uint16_t* item_box, uint16_t* data_box) {
    return RfSplit(params, stats, list, count, flags, item_box, data_box, false);
}

// The data box is not needed, but data flags still matter, because the first data character sets
// the search window. Colours and gaps have no say in this form.
uint32_t ls_split_item(const LsParams* params, const LsBooking* stats, DocChar* const* list, int32_t count,
                       const uint16_t* flags, uint16_t* item_box) {
    return RfSplit(params, stats, list, count, flags, item_box, nullptr, true);
}

// Carries the unmarked end of the item's own match over to the collected characters. With marks 1
// 1 1 0 0 the tail is 2, so flags 1 1 1 0 2 2 become 1 1 1 1 3 2: the bit is added and a data bit
// survives. Without an extract or any mark the flags stay as they were.
uint32_t ls_mark_item_tail(DocChar* const*, int32_t count, uint16_t* flags, const LsCandidate* item,
                           int32_t* all_item) {
    if (all_item) *all_item = 0;
    if (!item || !item->extract || !flags) return kLsMissing;
    const LsExtract* e = item->extract;
    int32_t last = -1;
    for (int32_t k = 0; e->marks && k < e->mark_count; ++k)
        if (e->marks[k]) last = k;
    if (last < 0) return kLsMissing;
    // Counting starts behind the leading run of item characters. If the first character is not an
    // item character, the tail is laid from the start of the list.
    int32_t tail = e->mark_count - 1 - last, k = 0;
    while (k < count && (flags[k] & 1)) ++k;
    for (; tail > 0 && k < count; --tail, ++k) flags[k] = static_cast<uint16_t>(flags[k] | 1);
    bool all = count > 0;
    for (int32_t m = 0; m < count && all; ++m) all = (flags[m] & 1) != 0;
    if (all_item) *all_item = all ? 1 : 0;
    return 0;
}

// Gathers the characters lying wholly inside the item area, the data area or the rectangle around
// both, sorted by left edge. Both arrays need room for kLsCollectMax entries. On overflow the
// count stays 0 although the arrays have been partly filled.
uint32_t ls_collect_pair_chars(const DocStructure* doc, const LsParams*, const LsCandidate* item,
                               const LsCandidate* data, DocChar** list, uint16_t* flags, int32_t* count) {
    *count = 0;
    if (!doc || !item || !data || !item->extract || !data->extract) return kLsMissing;
    const uint16_t* a = item->extract->area;
    const uint16_t* b = data->extract->area;
    const uint16_t u[4] = {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
    auto inside = [](const DocChar* c, const uint16_t* r) {
        return c->box.x1 >= r[0] && c->box.x2 <= r[2] && c->box.y1 >= r[1] && c->box.y2 <= r[3];
    };
    int32_t n = 0;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        // The order of the tests decides: a character inside both areas counts as item, and one
        // that is merely between them gets 0.
        const uint16_t kind = inside(c, a) ? 1 : inside(c, b) ? 2 : inside(c, u) ? 0 : 0xFFFF;
        if (kind == 0xFFFF) continue;
        if (n == kLsCollectMax) return kLsOverLimit;
        // Insertion from the right keeps the two arrays in step. Characters with the same left
        // edge stay in document order.
        int32_t at = n;
        while (at > 0 && list[at - 1]->box.x1 > c->box.x1) --at;
        for (int32_t k = n; k > at; --k) {
            list[k] = list[k - 1];
            flags[k] = flags[k - 1];
        }
        list[at] = c;
        flags[at] = kind;
        ++n;
    }
    *count = n;
    return 0;
}

namespace {

// Whether a character belongs to another item of the tree: an item node's
// cell overlaps it vertically and starts after the record's left edge and
// at or left of the character.
bool RfOtherItem(const LogicalTree* tree, const LogicalNode* node, const LogicalString* record, const DocChar* c) {
    // A kind of 0 selects item nodes, and the record's own node is left out. With the record
    // starting at 100 and another item at 300 on the same row, a character at 350 is refused and
    // one at 200 is not. The item's right edge plays no part, so whatever follows it on that row
    // is refused as well.
    for (int32_t i = 0; tree && tree->nodes && i < tree->node_count; ++i) {
        const LogicalNode* n = tree->nodes[i];
        if (!n || n == node || n->kind != 0) continue;
        for (int32_t k = 0; n->connected && k < n->connected_count; ++k) {
            const LogicalString* s = n->connected[k];
            if (!s || !(s->box.y1 < c->box.y2 && c->box.y1 < s->box.y2)) continue;
            if (s->box.x1 > record->box.x1 && s->box.x1 <= c->box.x1) return true;
        }
    }
    return false;
}

// Characters are tested against the fixed rectangle, not the growing box, so their order does not
// affect the result. A character that merely touches into the rectangle is taken whole, which can
// push the box beyond it.
void RfGrowOver(uint16_t* box, const DocStructure* doc, const uint16_t* rect, const LogicalTree* tree,
                const LogicalNode* node, const LogicalString* record) {
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        const uint16_t cb[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
        if (!RfOverlap(cb, rect) || RfOtherItem(tree, node, record, c)) continue;
        box[0] = std::min(box[0], cb[0]);
        box[1] = std::min(box[1], cb[1]);
        box[2] = std::max(box[2], cb[2]);
        box[3] = std::max(box[3], cb[3]);
    }
}

// Takes the larger y, so it does not matter in which order a region stores its two ends.
uint16_t RfRegionBottom(const DocRegion* r) { return std::max(r->box.y1, r->box.y2); }

}  // namespace

uint32_t ls_extend_over_region(uint16_t* box, const DocStructure* doc, const DocRegion* region, const LogicalTree* tree,
                               const LogicalNode* node, const LogicalString* record) {
    if (!box || !doc || !region || !record) return kLsMissing;
    // The rectangle runs from the top of the box to the bottom of the region, over the width of
    // both. Box 100, 50, 200, 70 and a region from 80 to 300 with its bottom at 110 give 80, 50,
    // 300, 110.
    const uint16_t rect[4] = {std::min<uint16_t>(region->box.x1, box[0]), box[1],
                              std::max<uint16_t>(box[2], region->box.x2), RfRegionBottom(region)};
    RfGrowOver(box, doc, rect, tree, node, record);
    return 0;
}

uint32_t ls_extend_right_over_region(uint16_t* box, const DocStructure* doc, const DocRegion* region,
                                     const LogicalTree* tree, const LogicalNode* node, const LogicalString* record) {
    if (!box || !doc || !region || !record) return kLsMissing;
    // Starts at the right edge of the box, so text below the box itself is not searched. If the
    // region ends left of that edge the rectangle has no width.
    const uint16_t rect[4] = {box[2], box[1], std::max<uint16_t>(box[2], region->box.x2), RfRegionBottom(region)};
    RfGrowOver(box, doc, rect, tree, node, record);
    return 0;
}

// Extends the box character by character along its row. From a right edge of 200, a character at
// 210 to 225 joins, then one at 240 is 15 away and joins too, but one starting 20 or more beyond
// the current edge ends the chain. Passes repeat because characters need not be stored from left
// to right.
uint32_t ls_chain_right(uint16_t* box, const DocStructure* doc, const void*, const LogicalTree* tree,
                        const LogicalNode* node, const LogicalString* record) {
    if (!box || !doc || !record) return kLsMissing;
    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
            const DocChar* c = doc->chars[i];
            if (!c || !c->block) continue;
            const int32_t reach = static_cast<int32_t>(c->box.x1) - box[2];
            if (reach < -kRfChainReach || reach > kRfChainReach) continue;
            if (!(c->box.y1 < box[3] && box[1] < c->box.y2)) continue;
            // Skips what the box already covers. The loop depends on this to end: an added
            // character passes this test from then on, so it cannot set changed again.
            if (c->box.x2 <= box[2] && c->box.y1 >= box[1] && c->box.y2 <= box[3]) continue;
            if (RfOtherItem(tree, node, record, c)) continue;
            box[0] = std::min(box[0], c->box.x1);
            box[1] = std::min(box[1], c->box.y1);
            box[2] = std::max(box[2], c->box.x2);
            box[3] = std::max(box[3], c->box.y2);
            changed = true;
        }
    }
    return 0;
}

// Cuts a data area that is open on one side back to the edge of a data area belonging to one of
// its fore nodes. Overlap is judged on the original extract areas, while the edges are read from
// and written to the tree cells, which may have been refined by then.
uint32_t ls_trim_wildcard_areas(LsWork* table, uint16_t node_count, LogicalTree* tree, const DocStructure*,
                                int32_t mode) {
    if (!table || !tree) return kLsMissing;
    const uint16_t n = std::min(node_count, table->node_count);
    auto placed = [&](const LsNodeWork* w) { return w && w->info && w->data_pick_count && w->mode == mode; };
    for (uint16_t i = 0; table->nodes && i < n; ++i) {
        const LsNodeWork* wi = table->nodes[i];
        if (!placed(wi)) continue;
        LogicalNode* di = RfTreeNode(tree, wi);
        for (uint16_t f = 0; di && wi->info->fores && f < wi->info->fore_count; ++f)
            for (uint16_t k = 0; k < n; ++k) {
                const LsNodeWork* wk = table->nodes[k];
                if (!placed(wk) || wk->info != wi->info->fores[f]) continue;
                const LogicalNode* dk = RfTreeNode(tree, wk);
                for (uint16_t j = 0; dk && j < wi->data_pick_count; ++j) {
                    const LsCandidate* a = wi->data_picks[j];
                    LogicalString* ra = RfCell(di, j);
                    if (!a || !a->extract || !ra) continue;
                    const int32_t wild = RfWildcards(a);
                    // Just one open side can be cut: a closed area keeps its edges, and one open
                    // at both ends does not tell which edge should give way.
                    if (wild == 0 || wild == 3) continue;
                    for (uint16_t m = 0; m < wk->data_pick_count; ++m) {
                        const LsCandidate* b = wk->data_picks[m];
                        const LogicalString* rb = RfCell(dk, m);
                        if (!b || !b->extract || !rb) continue;
                        int16_t pa = 0, pb = 0;
                        ls_box_overlap(a->extract->area, b->extract->area, &pa, &pb);
                        // Both shares must be non-zero and the fore node's share at least as large
                        // as this one's, otherwise the overlap is left alone.
                        if (pa == 0 || pb == 0 || pb < pa) continue;
                        // Moves only the edge on the open side. For a trailing star and a
                        // neighbour that starts at 300, the right edge becomes 299. If several
                        // neighbours qualify, the last one visited sets the edge.
                        if (wild == 1)
                            ra->box.x1 = static_cast<int16_t>(rb->box.x2 - 1);
                        else
                            ra->box.x2 = static_cast<int16_t>(rb->box.x1 - 1);
                    }
                }
            }
    }
    return 0;
}

// Pairs pick j of an item with pick j of its data node and adjusts their two tree cells, without
// changing the extracts. An error returns at once and leaves the cells written so far changed. The
// trimming comes last because it has to see the grown boxes.
uint32_t ls_refine_data_areas(const LsParams* params, const LsBooking* stats, LsWork* table, uint16_t node_count,
                              LogicalTree* tree, const LsNodeDefSet*, const DocStructure* doc, int32_t mode) {
    if (!params || !table || !tree || !doc) return kLsMissing;
    DocChar* list[kLsCollectMax];
    uint16_t flags[kLsCollectMax];
    for (uint16_t i = 0; table->nodes && i < std::min(node_count, table->node_count); ++i) {
        LsNodeWork* w = table->nodes[i];
        if (!w || !w->data_pick_count || w->mode != mode) continue;
        LogicalNode* data_node = RfTreeNode(tree, w);
        LsNodeWork* item = w->parent;
        // Looks one level further up when the direct parent has no item picks, and no further than
        // that.
        if (item && !item->item_pick_count) item = item->parent;
        if (!data_node || !item || !item->item_pick_count || item->mode != mode) continue;
        LogicalNode* item_node = RfTreeNode(tree, item);
        const int32_t pairs = std::min<int32_t>(item->item_pick_count, w->data_pick_count);
        for (int32_t j = 0; j < pairs; ++j) {
            const LsCandidate* ic = item->item_picks[j];
            const LsCandidate* dc = w->data_picks[j];
            if (!ic || !dc || !ic->extract || !dc->extract || !RfFirstCellsMatch(ic, dc)) continue;
            LogicalString* ir = RfCell(item_node, j);
            LogicalString* dr = RfCell(data_node, j);
            // A data cell is required, whereas a missing item cell merely means that the new item
            // box is not written.
            if (!dr) continue;
            uint16_t ib[4], db[4];
            // Works on copies, so comparing with the extract afterwards tells whether a box moved
            // and its cell needs writing.
            std::copy(ic->extract->area, ic->extract->area + 4, ib);
            std::copy(dc->extract->area, dc->extract->area + 4, db);
            int32_t n = 0, all_item = 0;
            if (RfOverlap(ib, db)) {
                ls_collect_area_cells(doc, params, stats, ic, dc, list, flags, &n);
                if (n > kLsCollectMax) return kLsOverLimit;
                ls_mark_item_tail(list, n, flags, ic, &all_item);
                // Pure data characters ahead of the first item character would draw the boundary
                // to the wrong end, so they are dropped in place. Flags 2 0 1 2 become 0 1 2. With
                // no item character at all, every pure data character goes.
                int32_t first_item = 0;
                while (first_item < n && !(flags[first_item] & 1)) ++first_item;
                int32_t kept = 0;
                for (int32_t k = 0; k < n; ++k) {
                    if (k < first_item && flags[k] == 2) continue;
                    list[kept] = list[k];
                    flags[kept++] = flags[k];
                }
                if (const uint32_t r = ls_split_item_data(params, stats, list, kept, flags, ib, db)) return r;
                if (ir && !std::equal(ib, ib + 4, ic->extract->area)) RfSetCellBox(ir, ib);
                // In this branch the growth does not depend on a wildcard. It follows the split,
                // since the split would replace a grown box.
                if (const uint32_t r = RfGrowBelow(doc, params, tree, data_node, dr, db, true)) return r;
                if (!std::equal(db, db + 4, dc->extract->area)) RfSetCellBox(dr, db);
                continue;
            }
            const int32_t wild = RfWildcards(dc);
            // The boxes do not overlap but share a row. Without a leading star the data box keeps
            // its left edge and only the item box is cut anew; a trailing star is needed for
            // growth to the right.
            if (ib[1] < db[3] && db[1] < ib[3]) {
                if (const uint32_t r = ls_collect_pair_chars(doc, params, ic, dc, list, flags, &n)) return r;
                ls_mark_item_tail(list, n, flags, ic, &all_item);
                uint32_t r = (wild & 1) ? ls_split_item_data(params, stats, list, n, flags, ib, db)
                                        : ls_split_item(params, stats, list, n, flags, ib);
                if (r) return r;
                if (ir && !std::equal(ib, ib + 4, ic->extract->area)) RfSetCellBox(ir, ib);
                if ((wild & 2) && (r = RfGrowBelow(doc, params, tree, data_node, dr, db, true))) return r;
                if (!std::equal(db, db + 4, dc->extract->area)) RfSetCellBox(dr, db);
            } else {
                // Item and data lie on different rows, so there is no common run of characters to
                // split. The data box may grow over the full width of the region, to the left as
                // well.
                if (const uint32_t r = RfGrowBelow(doc, params, tree, data_node, dr, db, false)) return r;
                if (!std::equal(db, db + 4, dc->extract->area)) RfSetCellBox(dr, db);
            }
        }
    }
    return ls_trim_wildcard_areas(table, node_count, tree, doc, mode);
}
