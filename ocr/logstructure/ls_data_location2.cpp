// Data location of the second generation in table maps and list tables.
//
// A table map is looked at through the first generation's map-cell view
// (its groups become map cells with a type, a span, a kind and an
// attribute of their own), so the grid services of the first generation's
// data location serve this stage too: spans, neighbours, growing, the
// pending merge and the data and item tests over a span. What differs is
// the classification (read from the meta structure and its parameter
// records), the choice of the neighbour and of the grown block, and the
// cell-based strings the data children get in front of their candidates.
#include "ocr/logstructure/LsDataLocation2.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace fu_fix2 {

// Types of a group.
constexpr int32_t kNoItem = 1, kItem = 2, kData = 4, kItemWithData = 8, kFixed = 16, kItemsOnly = 32,
                  kNotCell = 256, kDone = 512, kFixedRight = 1024;

// The map seen as first-generation map cells: one per grid box and one per
// group, with the working grid and the fixed locations.
struct View {
    // The view owns four arrays: subcells, cells, the list's entries and the list's grid. The
    // map's cell_of, and the strings and hit counts inside the cells, are borrowed from the
    // second-generation map.
    LsSubCellMap map{};
    LsMergeList list{};
};

// Frees only what ViewMake allocated. cell_of is left alone because it is the caller's group_of
// array.
void ViewFree(View* v) {
    OCR_FREE(v->map.subcells);
    OCR_FREE(v->map.cells);
    OCR_FREE(v->list.entries);
    OCR_FREE(v->list.grid);
}

// Expects rows and cols above zero and group_of, boxes and groups present, which
// FU_FixDataLocation2_map checks first. On a failed allocation it returns with the view half built
// and frees nothing, so ViewFree must run after it in either case.
uint32_t ViewMake(const LsSubCellMap2* m2, int32_t node_count, View* v) {
    const int32_t n = m2->rows * m2->cols;
    LsSubCellMap& m = v->map;
    m.x1 = static_cast<int16_t>(m2->x1);
    m.y1 = static_cast<int16_t>(m2->y1);
    m.x2 = static_cast<int16_t>(m2->x2);
    m.y2 = static_cast<int16_t>(m2->y2);
    m.rows = m2->rows;
    m.cols = m2->cols;
    // Shared, not copied: cell_of keeps telling which group a grid position belonged to at the
    // start, while list.grid below is the copy that later steps repaint.
    m.cell_of = m2->group_of;
    m.cell_count = m2->group_count;
    m.hit_count = node_count;
    m.subcells = static_cast<LsMapCell*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LsMapCell)));
    m.cells = static_cast<LsMapCell*>(OCR_CALLOC(static_cast<size_t>(m2->group_count > 0 ? m2->group_count : 1),
                                                 sizeof(LsMapCell)));
    v->list.entries = static_cast<LsMergeEntry*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LsMergeEntry)));
    v->list.capacity = n;
    v->list.grid = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(int32_t)));
    if (!m.subcells || !m.cells || !v->list.entries || !v->list.grid) return kLsMissing;
    // Absorb, PairItems and GrowPass write group numbers into this copy. Without it their changes
    // would reach group_of and SpanBox would no longer find the original document cells through
    // cell_of.
    std::memcpy(v->list.grid, m2->group_of, static_cast<size_t>(n) * sizeof(int32_t));
    for (int32_t i = 0; i < n; ++i) {
        const LsMapEntry& b = m2->boxes[i];
        LsMapCell& s = m.subcells[i];
        s.x1 = b.x1;
        s.y1 = b.y1;
        s.x2 = b.x2;
        s.y2 = b.y2;
    }
    for (int32_t g = 0; g < m2->group_count; ++g) {
        const LsMapEntry& e = m2->groups[g];
        LsMapCell& c = m.cells[g];
        // Both boxes of the cell start as the group's box. The tests in this stage read the mx/my
        // one.
        c.x1 = c.mx1 = e.gx1;
        c.y1 = c.my1 = e.gy1;
        c.x2 = c.mx2 = e.gx2;
        c.y2 = c.my2 = e.gy2;
        c.tree_cell_count = e.strings ? e.string_count : 0;
        c.tree_cells = e.strings;
        c.doc_cell = e.doc_cell;
        c.hits = e.node_counts;
        c.has_text = e.has_text;
    }
    return 0;
}

// Returns null for a null string, a string without owners and an empty owner list, so callers test
// the result alone.
const LogicalNode* FirstOwner(const LogicalString* t) {
    return t && t->owners && t->owner_count > 0 ? t->owners[0] : nullptr;
}

void BoxOf(const LogicalString* t, uint16_t* b) {
    b[0] = static_cast<uint16_t>(t->box.x1);
    b[1] = static_cast<uint16_t>(t->box.y1);
    b[2] = static_cast<uint16_t>(t->box.x2);
    b[3] = static_cast<uint16_t>(t->box.y2);
}

// Edges may touch: a string whose box equals the cell's box is within it.
bool Within(const LogicalString* t, const LsMapCell& c) {
    return t->box.x1 >= c.mx1 && t->box.y1 >= c.my1 && t->box.x2 <= c.mx2 && t->box.y2 <= c.my2;
}

// Linear search by id. A null meta, an empty node table and an unknown id all give null, which the
// rule helpers below accept.
const MetaNode* MetaOf(const MetaLogicalStructure* meta, int32_t id) {
    for (int32_t i = 0; meta && meta->nodes && i < meta->node_count; ++i)
        if (meta->nodes[i] && meta->nodes[i]->id == id) return meta->nodes[i];
    return nullptr;
}

// A missing node, parent or fix record reads as 0, so OneStringRule, which asks for exactly 1,
// fails for it.
int32_t FixWord1(const MetaNode* n) { return n && n->params.fix ? n->params.fix->max_str_no : 0; }

// The item takes one string, so do its parent and one of its data children.
bool OneStringRule(const MetaNode* n) {
    if (!n || FixWord1(n) != 1 || FixWord1(n->parent) != 1) return false;
    for (int32_t k = 0; n->children && k < n->child_count; ++k)
        if (n->children[k] && n->children[k]->kind == 1 && FixWord1(n->children[k]) == 1) return true;
    return false;
}

// The expected data direction of a data child, as an attribute bit.
int32_t DirectionBit(const MetaNode* n) {
    // The lowest set bit wins: a value of 6 (2 and 4) gives 0x200. PairItems reads 0x100 as below
    // first and 0x200 as right first. 0x400 has no branch of its own there, but it makes the
    // attribute non-zero and so switches off the choices made for attribute 0.
    const int32_t d = n && n->params.match ? n->params.match->spare[0] : 0;
    return (d & 1) ? 0x100 : (d & 2) ? 0x200 : (d & 4) ? 0x400 : 0;
}

bool ChildHasStrings(const LogicalNode* o) {
    for (uint32_t k = 0; o->children && k < o->child_count; ++k)
        if (o->children[k] && o->children[k]->connected_count > 0) return true;
    return false;
}

// Counts of document cells by position around the group, strings of undefined area, and the
// direction bits of all the item's unplaced data children joined with OR.
struct Marks {
    int32_t inside = 0, below = 0, right = 0, undefined = 0, direction = 0;
};

// What the children of an item node have around the group box.
void ChildMarks(const LogicalNode* o, const uint16_t* m, const MetaLogicalStructure* meta, Marks* mk) {
    // Marks add up over calls, since Classify passes the same record for each item string of a
    // group.
    for (uint32_t q = 0; o->children && q < o->child_count; ++q) {
        const LogicalNode* child = o->children[q];
        if (!child) continue;
        // A direction counts only while the data child has no string. Once it has one, the
        // position of its cells speaks for itself.
        if (child->kind == kLogicalNodeData && child->connected_count == 0)
            mk->direction |= DirectionBit(MetaOf(meta, child->meta_node_id));
        for (int32_t x = 0; child->connected && x < child->connected_count; ++x) {
            const LogicalString* cc = child->connected[x];
            if (!cc) continue;
            if (cc->area_kind == kLogicalAreaUndefined) ++mk->undefined;
            for (uint32_t y = 0; cc->cells && y < cc->cell_count; ++y) {
                const DocNode* l = cc->cells[y];
                if (!l) continue;
                // hor means the cell shares some x range with the group and ver some y range. Both
                // together mean overlap. With only one of them the cell lies on one side, and the
                // edge test with its margin of 11 tells below from above and right from left.
                const bool hor = l->box.x1 < m[2] && l->box.x2 > m[0];
                const bool ver = l->box.y1 < m[3] && l->box.y2 > m[1];
                if (hor && ver) ++mk->inside;
                else if (hor && l->box.y1 + 11 > m[3]) ++mk->below;
                else if (ver && l->box.x1 + 11 > m[2]) ++mk->right;
            }
        }
    }
}

// Gives each group its kind, its attribute bits in flags and its handling bits in mark. The low
// flags say where the item's data already lies: 1 inside, 2 right, 4 below. Each comes with 0x10,
// 0x100 to 0x400 are expected directions, and 0x20 is free room right of a data string. Mark 2
// ends growth after a step down and mark 4 sends an item to Unfixed.
void Classify(LsSubCellMap* map, const LsParams2* defaults, const LsBooking* booking,
              const MetaLogicalStructure* meta) {
    const int32_t share = ls_params2_geometry(defaults).word8;
    // Without a booking the room is 0, so any gap right of the data string sets 0x20.
    const float room = static_cast<float>(ls_params2_match(defaults).rule_kind) *
                       static_cast<float>(booking ? booking->char_height : 0u);
    for (int32_t ci = 0; ci < map->cell_count; ++ci) {
        LsMapCell& c = map->cells[ci];
        c.flags = 0;
        c.mark = 0;
        // A group without a document cell takes no part: kind 256 is in none of the masks used
        // below.
        if (!c.doc_cell) {
            c.kind = kNotCell;
            continue;
        }
        const uint16_t m[4] = {c.mx1, c.my1, c.mx2, c.my2};
        int32_t k_items = 0, m_data = 0;
        const LogicalString* lone_data = nullptr;
        const LogicalNode* lone_item = nullptr;
        Marks mk;
        for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
            const LogicalString* t = c.tree_cells[k];
            const LogicalNode* o = FirstOwner(t);
            if (!o) continue;
            uint16_t b[4];
            BoxOf(t, b);
            int16_t p = 0, unused = 0;
            ls_box_overlap(b, m, &p, &unused);
            if (o->kind == kLogicalNodeData) {
                // The same share is used from both ends. With word8 at 200 a data string must lie
                // in the group by more than 800 of 1000 to count, while an item string counts from
                // just over 200.
                if (p > 1000 - share) {
                    ++m_data;
                    lone_data = t;
                }
            } else if (p > share) {
                ++k_items;
                lone_item = o;
                ChildMarks(o, m, meta, &mk);
            }
        }
        // A plain assignment is enough for the first mark because flags was cleared at the top of
        // the loop. The following ones must use OR.
        if (mk.inside) c.flags = 0x11;
        if (mk.right) c.flags |= 0x12;
        if (mk.below) c.flags |= 0x14;
        // Several data strings, or a single one located by characters, set 0x10 alone. That gives
        // no direction, but it makes the attribute non-zero, so PairItems does not apply its rules
        // for attribute 0.
        if (m_data > 1 || (m_data == 1 && lone_data->area_kind == kLogicalAreaChars)) c.flags |= 0x10;
        c.flags |= static_cast<int16_t>(mk.direction);
        c.mark = 1;
        if (k_items == 0) {
            c.kind = m_data == 0 ? kNoItem : m_data == 1 ? kData : kDone;
            if (m_data == 1)
                for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
                    const LogicalString* t = c.tree_cells[k];
                    const LogicalNode* o = FirstOwner(t);
                    // The gap between the string's right edge and the cell's right edge is
                    // compared with the room. PairItems retires an item that takes such a cell on
                    // its right instead of letting it grow on.
                    if (o && o->kind == kLogicalNodeData && Within(t, c) &&
                        static_cast<float>(c.mx2 - t->box.x2) > room)
                        c.flags |= 0x20;
                }
            // Groups without items leave here, so the item marks below are not set for them and
            // mark stays 1.
            continue;
        }
        // A lone item whose data already lies inside the group is not kItem, so PairItems does not
        // look for a neighbour for it.
        if (k_items == 1 && mk.inside) {
            c.kind = m_data == 1 ? kItemWithData : m_data == 0 ? kItemsOnly : kDone;
        } else if (k_items == 1) {
            c.kind = kItem;
            // With one string allowed for the item, its parent and a data child, one step down is
            // enough. Mark 2 makes PairItems and GrowPass retire the item after it.
            if (OneStringRule(MetaOf(meta, lone_item->meta_node_id))) c.mark = 2;
            // A child that already has a string of undefined area settles the item: kDone keeps it
            // out of pairing and growing.
            if (mk.undefined) {
                c.kind = kDone;
                c.mark = 2;
            }
        } else {
            c.kind = m_data == 0 ? kItemsOnly : m_data == 1 ? kNoItem : kDone;
        }
        for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
            const LogicalString* t = c.tree_cells[k];
            const LogicalNode* o = FirstOwner(t);
            if (!o || o->kind != kLogicalNodeItem || !Within(t, c)) continue;
            const float th = static_cast<float>(t->box.y2 - t->box.y1), mw = static_cast<float>(c.mx2 - c.mx1);
            // Looks for blank space inside the item's own cell. A string 20 high ending at y 100
            // in a cell that ends at 150 leaves 50, more than twice its height, so the data is
            // expected in the same cell. To the right the limit is half the cell's width.
            const bool below = th > 0 && static_cast<float>(c.my2 - t->box.y2) > 2.0f * th;
            const bool right = mw > 0 && static_cast<float>(c.mx2 - t->box.x2) > 0.5f * mw;
            // Blank space counts only while no child has a string. Otherwise the location is known
            // and mark 4 would replace it by the whole document cell.
            if ((below || right) && !ChildHasStrings(o)) c.mark |= 4;
        }
        if (k_items > 2) c.mark |= 4;
    }
}

// A group of no items mostly inside another gives it its place; a data
// string that covers most of another group joins the two.
void Absorb(LsSubCellMap* map, int32_t* grid) {
    // A negative row_first means the group has no span to paint, so both passes skip such groups.
    for (int32_t a = 0; a < map->cell_count; ++a) {
        const LsMapCell& A = map->cells[a];
        if (A.kind != kNoItem || A.row_first < 0) continue;
        const uint16_t ab[4] = {A.mx1, A.my1, A.mx2, A.my2};
        for (int32_t b = 0; b < map->cell_count; ++b) {
            const LsMapCell& B = map->cells[b];
            if (b == a || B.kind == kNotCell || B.row_first < 0) continue;
            // Groups that do not overlap, or only touch at an edge, are dropped before the shares
            // are computed.
            if (B.mx2 <= A.mx1 || A.mx2 <= B.mx1 || B.my2 <= A.my1 || A.my2 <= B.my1) continue;
            const uint16_t bb[4] = {B.mx1, B.my1, B.mx2, B.my2};
            int16_t in_b = 0, in_a = 0;
            ls_box_overlap(ab, bb, &in_b, &in_a);
            // The larger share decides who is inside whom, so of two nested groups only the
            // smaller one gives up its place. With 900 of A in B and 300 of B in A, A's span is
            // painted with b. Only the grid changes here. A's kind and span stay as they were.
            if (in_b > in_a && in_b > 850) fu_fill_span(grid, map->cols, ls_map_span(A).v, b);
        }
    }
    for (int32_t a = 0; a < map->cell_count; ++a) {
        LsMapCell& A = map->cells[a];
        if (A.kind != kData || A.row_first < 0) continue;
        // The second pass is led by the string's box, not the group's, because a data string may
        // reach over a ruled line into the next group.
        for (int32_t k = 0; A.tree_cells && k < A.tree_cell_count; ++k) {
            const LogicalString* t = A.tree_cells[k];
            if (!t) continue;
            uint16_t tb[4];
            BoxOf(t, tb);
            for (int32_t b = 0; b < map->cell_count; ++b) {
                LsMapCell& B = map->cells[b];
                if (b == a || B.row_first < 0) continue;
                if (B.mx2 <= tb[0] || tb[2] <= B.mx1 || B.my2 <= tb[1] || tb[3] <= B.my1) continue;
                const uint16_t bb[4] = {B.mx1, B.my1, B.mx2, B.my2};
                int16_t in_t = 0, in_b = 0;
                ls_box_overlap(tb, bb, &in_t, &in_b);
                // The share that counts is the part of B the string covers. How much of the string
                // lies in B does not matter.
                if (in_b <= 850) continue;
                fu_fill_span(grid, map->cols, ls_map_span(B).v, a);
                LsSpan u;
                // A's span grows with each group joined, so the next union starts from the wider
                // span. Both groups get the same span, and the grid shows a in B's former place.
                fu_span_union(u.v, ls_map_span(A).v, ls_map_span(B).v);
                ls_set_map_span(A, u);
                ls_set_map_span(B, u);
            }
        }
    }
}

// A neighbour carries the item's data: a child's string centres in its span
// and no group there holds an item string.
bool CarriesData(const LsSubCellMap* map, int32_t item, int32_t ok, int32_t n) {
    // The neighbour services report a flag and an index. Either one negative answer means there is
    // no neighbour.
    if (!ok || n < 0) return false;
    const LsMapCell& m = map->cells[n];
    int32_t child = 0, other_item = 0;
    // The service takes the first and last grid position as row * cols + col. With 5 columns, rows
    // 1 to 2 and columns 2 to 4 give positions 7 and 14.
    fu_child_data_in_span(&child, m.row_first * map->cols + m.col_first, m.row_last * map->cols + m.col_last, item,
                          map);
    fu_item_in_span(&other_item, ls_map_span(m).v, map);
    return child && !other_item;
}

// Records the location over every group of the item's document cell and
// retires the item.
uint32_t Unfixed(LsSubCellMap* map, LsMergeList* list, int32_t a) {
    LsMapCell& A = map->cells[a];
    const LsSpan sa = ls_map_span(A);
    LsSpan u = sa;
    // The union starts from the item's own span, so a document cell with a single group yields
    // that span as the location.
    for (int32_t b = 0; b < map->cell_count; ++b)
        if (map->cells[b].doc_cell == A.doc_cell && map->cells[b].row_first >= 0)
            fu_span_union(u.v, u.v, ls_map_span(map->cells[b]).v);
    if (const uint32_t r = fu_merge_append(list, sa.v, u.v, a)) return r;
    // kDone is in no start mask of GrowPass, so the recorded location is final.
    A.kind = kDone;
    return 0;
}

// Gives each item group one neighbour as data location: it tries the group below and the one to
// the right, records the choice in the list, then widens the item over both in its span and in the
// grid. Groups are taken in index order and the grid changes on the way, so an earlier item can
// take a place a later one would have found.
uint32_t PairItems(LsSubCellMap* map, LsMergeList* list) {
    int32_t* grid = list->grid;
    for (int32_t a = 0; a < map->cell_count; ++a) {
        LsMapCell& A = map->cells[a];
        // An item whose number no longer stands in the grid was absorbed or taken over by another
        // group and is left alone.
        if (A.kind != kItem || !fu_cell_in_grid(grid, map, a)) continue;
        int32_t r_ok = 0, r = -1, d_ok = 0, d = -1;
        // The mask 0x45 is 1, 4 and 64, so it includes kNoItem and kData but not the item kinds.
        fu_neighbour_right(map, &r_ok, &r, grid, a, 0x45);
        fu_neighbour_below(map, &d_ok, &d, grid, a, 0x45);
        if (!r_ok) r = -1;
        if (!d_ok) d = -1;
        int32_t first = -1;
        // Below is asked first, so when both neighbours carry the data the lower one is the first
        // choice.
        if (CarriesData(map, a, d_ok, d)) first = d;
        else if (CarriesData(map, a, r_ok, r)) first = r;
        LsNeighbourHits nh{};
        fu_neighbour_hits(grid, map, a, &nh);
        // A neighbour that carries the data is the first choice; the counts
        // of the children's matches and other text beside, then the item's
        // shape, may override it.
        const int32_t attr = A.flags;
        int32_t target = first;
        bool unfixed = false, by_hits = false;
        if (attr == 0 && nh.items > 0) {
            // Down wins when there is other text to the right only, or when the children's matches
            // lie below only. The branch for the right neighbour is the mirror image. A choice
            // made here skips the shape rules.
            if (d >= 0 && ((nh.right_other && !nh.below_other) || (nh.below_hits > 0 && nh.right_hits == 0))) {
                target = d;
                by_hits = true;
            } else if (r >= 0 && ((nh.below_other && !nh.right_other) || (nh.right_hits > 0 && nh.below_hits == 0))) {
                target = r;
                by_hits = true;
            }
        }
        if (!by_hits) {
            const int32_t rows = A.row_last - A.row_first + 1, cols = A.col_last - A.col_first + 1;
            // True for items up to twice as many rows high as columns wide: one column by two rows
            // passes, one by three does not. The taller ones can only be turned to the right, and
            // only when they have no attribute and the neighbour counts saw items.
            if (2 * cols >= rows) {
                // Known positions of the data come before expected directions. A direction falls
                // back to the other neighbour when its own is missing, and with neither present
                // the item goes to Unfixed. Attribute 0 takes the lower neighbour whenever there
                // is one, even if the first choice was the right one.
                if ((attr & 4) && d >= 0) {
                    target = d;
                } else if ((attr & 2) && r >= 0) {
                    target = r;
                } else if (attr & 0x100) {
                    target = d >= 0 ? d : r;
                    unfixed = target < 0;
                } else if (attr & 0x200) {
                    target = r >= 0 ? r : d;
                    unfixed = target < 0;
                } else if (attr == 0) {
                    target = d >= 0 ? d : r;
                }
            } else if (attr == 0 && nh.items > 0 && r >= 0) {
                target = r;
            }
        }
        if (unfixed || (A.mark & 4)) {
            if (const uint32_t res = Unfixed(map, list, a)) return res;
            continue;
        }
        // Without a neighbour no location is recorded, so Apply adds nothing for this item.
        if (target < 0) {
            A.kind = kDone;
            continue;
        }
        const LsMapCell& T = map->cells[target];
        // Both spans are taken before A is widened, so the list entry keeps the item's own place
        // apart from the place of its data.
        const LsSpan sa = ls_map_span(A), st = ls_map_span(T);
        if (const uint32_t res = fu_merge_append(list, sa.v, st.v, a)) return res;
        LsSpan u;
        fu_span_union(u.v, sa.v, st.v);
        ls_set_map_span(A, u);
        // Decides how the item may go on. After a step down it is kFixed, or retired when mark 2
        // is set. After a step right it is kFixedRight, which GrowPass extends only to the right
        // on its next step, or retired when the taken cell has free room (0x20).
        if (target == d) A.kind = (A.mark & 2) ? kDone : kFixed;
        else A.kind = (T.flags & 0x20) ? kDone : kFixedRight;
        fu_fill_span(grid, map->cols, u.v, a);
    }
    return 0;
}

// A grown block and whether it carries the start group's data.
struct Block {
    int32_t found = 0;
    int32_t span[4] = {};
    int32_t rest[4] = {};
    bool data = false;
};

// A span holds data of the group's children and no item.
bool SpanCarries(const LsSubCellMap* map, int32_t s, const int32_t* span) {
    // Same test as CarriesData, but for a free span given as first row, first column, last row,
    // last column, all inclusive.
    int32_t child = 0, item = 0;
    fu_child_data_in_span(&child, span[0] * map->cols + span[1], span[2] * map->cols + span[3], s, map);
    fu_item_in_span(&item, span, map);
    return child && !item;
}

// Takes the start group's span out of the grown span and tests only the remainder. Otherwise data
// already held by the group would make any block look like one that carries data. A block that was
// not found keeps data false.
void Measure(const LsSubCellMap* map, int32_t s, Block* b) {
    if (!b->found) return;
    std::memcpy(b->rest, b->span, sizeof b->rest);
    fu_span_rest(b->rest, b->span, ls_map_span(map->cells[s]).v);
    b->data = SpanCarries(map, s, b->rest);
}

// The two spans join into one rectangle without overlapping.
bool Continues(const int32_t* a, const int32_t* b) {
    // The second span must follow the first directly. {0,1,0,1} and {0,2,0,2} continue to the
    // right, while the same two in reverse order do not.
    const bool below = a[1] == b[1] && a[3] == b[3] && b[0] == a[2] + 1;
    const bool right = a[0] == b[0] && a[2] == b[2] && b[1] == a[3] + 1;
    return below || right;
}

// One round of growth over the groups whose kind is in start_mask. A group either takes one block
// and is counted in fixes, or finds none and becomes kDone. The caller repeats the pass until
// fixes is 0, and each pass sees the grid the previous one left.
uint32_t GrowPass(LsSubCellMap* map, LsMergeList* list, int32_t start_mask, int32_t over_mask, int32_t* fixes) {
    *fixes = 0;
    int32_t* grid = list->grid;
    for (int32_t s = 0; s < map->cell_count; ++s) {
        LsMapCell& S = map->cells[s];
        if ((S.kind & start_mask) == 0 || !fu_cell_in_grid(grid, map, s)) continue;
        Block right, lower;
        // The growth's own scratch list missing reads as this stage's
        // working lists missing.
        if (fu_grow_right(s, &right.found, right.span, grid, map, over_mask)) return kLsMissing;
        Measure(map, s, &right);
        // An item that took its right neighbour does not look down here. A successful step sets
        // its kind to kFixed, so from the following pass on it is tried in both directions.
        if (S.kind != kFixedRight) {
            if (fu_grow_down(s, &lower.found, lower.span, grid, map, over_mask)) return kLsMissing;
            Measure(map, s, &lower);
        }
        const Block* pick = nullptr;
        // A lower block with data beats a right one with data only if the item's data is known to
        // lie below. Otherwise the right block with data comes first, then any lower block, then
        // any right block.
        if (lower.data && (S.flags & 4)) pick = &lower;
        else if (right.data && (S.flags & 2)) pick = &right;
        else if (right.data) pick = &right;
        else if (lower.found) pick = &lower;
        else if (right.found) pick = &right;
        LsMergeEntry* had = nullptr;
        // A group may have several locations, so the search runs from the end to get the latest.
        for (int32_t e = list->count - 1; e >= 0 && !had; --e)
            if (list->entries[e].cell == s) had = &list->entries[e];
        // A location that holds its children's data already is not grown
        // over a block that holds none of it: in a list whose next row's
        // label was not read, the sum's cell found right of the item grew
        // into that row below, and the item's data took the next row's
        // sum as its area (a departure from the growing, which takes the
        // lower block whenever it exists).
        if (pick && !pick->data && had && SpanCarries(map, s, had->joined_span)) pick = nullptr;
        if (!pick) {
            S.kind = kDone;
            continue;
        }
        // A block that continues the group's last location in the same
        // rows or columns widens it, so its data children get one string
        // over the whole run; a block in another direction is a location
        // of its own. So is a block holding the data when the location it
        // continues holds none (an empty cell between a list's label and
        // its sum): the data children get the cell of their data in front.
        const bool moves = had && pick->data && !SpanCarries(map, s, had->joined_span);
        if (had && !moves && Continues(had->joined_span, pick->rest))
            fu_span_union(had->joined_span, had->joined_span, pick->rest);
        else if (const uint32_t r = fu_merge_append(list, ls_map_span(S).v, pick->rest, s))
            return r;
        LsSpan grown;
        std::memcpy(grown.v, pick->span, sizeof grown.v);
        // The group's span and the grid take the whole grown block, while the list holds only the
        // part beyond the group, so the next growth starts from the outer edge.
        ls_set_map_span(S, grown);
        S.kind = (S.mark & 2) && pick == &lower ? kDone : kFixed;
        fu_fill_span(grid, map->cols, grown.v, s);
        ++*fixes;
    }
    return 0;
}

// The box from the top-left of a span's first position to the bottom-right
// of its last: the document cell there, else the grid box.
void SpanBox(const LsSubCellMap* map, const int32_t* span, uint16_t* box) {
    // Looks up the groups through cell_of, the grouping before any repainting, so the corners come
    // from the cells that were there first. A position with a negative group, or a group without a
    // document cell, uses its grid box.
    const int32_t p1 = span[0] * map->cols + span[1], p2 = span[2] * map->cols + span[3];
    const int32_t g1 = map->cell_of[p1], g2 = map->cell_of[p2];
    const DocNode* d1 = g1 >= 0 ? map->cells[g1].doc_cell : nullptr;
    const DocNode* d2 = g2 >= 0 ? map->cells[g2].doc_cell : nullptr;
    box[0] = d1 ? static_cast<uint16_t>(d1->box.x1) : map->subcells[p1].x1;
    box[1] = d1 ? static_cast<uint16_t>(d1->box.y1) : map->subcells[p1].y1;
    box[2] = d2 ? static_cast<uint16_t>(d2->box.x2) : map->subcells[p2].x2;
    box[3] = d2 ? static_cast<uint16_t>(d2->box.y2) : map->subcells[p2].y2;
}

bool ValidSpan(const LsSubCellMap* map, const int32_t* s) {
    // Spans are inclusive, hence last row and column must be less than the counts. SpanBox indexes
    // with them unchecked, so Apply calls this first.
    return s[0] >= 0 && s[1] >= 0 && s[0] <= s[2] && s[1] <= s[3] && s[2] < map->rows && s[3] < map->cols;
}

// Turns the list into strings: each data child of an item in the entry's group gets a new cell
// string with the box of the joined span. Entries are handled in list order and each sets the
// child's connected strings anew, so the last entry for an item is the one the child ends up
// connected to.
uint32_t Apply(const LsSubCellMap* map, const LsMergeList* list, LogicalTree* tree, uint16_t* locations) {
    for (int32_t e = 0; e < list->count; ++e) {
        const LsMergeEntry& entry = list->entries[e];
        if (!ValidSpan(map, entry.joined_span) || !ValidSpan(map, entry.cell_span) || entry.cell < 0 ||
            entry.cell >= map->cell_count)
            continue;
        uint16_t data_box[4], item_box[4];
        SpanBox(map, entry.joined_span, data_box);
        SpanBox(map, entry.cell_span, item_box);
        const LsMapCell& m = map->cells[entry.cell];
        for (int32_t t = 0; m.tree_cells && t < m.tree_cell_count; ++t) {
            const LogicalString* s = m.tree_cells[t];
            // Same containment rule as in Classify: a string that reaches out of the group does
            // not place its items here.
            if (!s || !s->owners || !Within(s, m)) continue;
            for (int32_t o = 0; o < s->owner_count; ++o) {
                LogicalNode* item = s->owners[o];
                if (!item || item->kind != kLogicalNodeItem) continue;
                // A node with several strings in the cell is placed once.
                bool seen = false;
                for (int32_t u = 0; u < t && !seen; ++u) {
                    const LogicalString* p = m.tree_cells[u];
                    // Looks only at earlier strings that passed the containment test, since a
                    // skipped string placed nothing. If strings 0 and 2 both belong to one item,
                    // string 2 finds it at u = 0 and adds no second string to its children.
                    for (int32_t q = 0; p && p->owners && Within(p, m) && q < p->owner_count && !seen; ++q)
                        seen = p->owners[q] == item;
                }
                if (seen) continue;
                for (uint32_t k = 0; item->children && k < item->child_count; ++k) {
                    LogicalNode* child = item->children[k];
                    if (!child || child->kind != kLogicalNodeData) continue;
                    LogicalString** made = nullptr;
                    int32_t made_count = 0;
                    if (const uint32_t r = ls_make_tree_append(tree, &child->candidates, &child->candidate_count, &made,
                                                               &made_count, 1))
                        return r;
                    LogicalString* d = made[0];
                    d->owners = static_cast<LogicalNode**>(OCR_CALLOC(1, sizeof(LogicalNode*)));
                    if (!d->owners) return kLsNoMemory;
                    d->owners[0] = child;
                    d->owner_count = 1;
                    d->area_kind = kLogicalAreaCell;
                    d->box.x1 = data_box[0];
                    d->box.y1 = data_box[1];
                    d->box.x2 = data_box[2];
                    d->box.y2 = data_box[3];
                    child->connected = made;
                    child->connected_count = made_count;
                }
                if (locations && item->node_id >= 0 && item->node_id < tree->node_count) {
                    // A record has eight values per node: four for the item's box, then four for
                    // the data box. Node 3 starts at index 24. A later entry or a later map
                    // overwrites the record.
                    uint16_t* rec = locations + 8 * item->node_id;
                    std::memcpy(rec, item_box, sizeof item_box);
                    std::memcpy(rec + 4, data_box, sizeof data_box);
                }
            }
        }
    }
    return 0;
}

}  // namespace fu_fix2

uint32_t FU_FixDataLocation2_map(LsSubCellMap2* map, uint16_t* locations, const LsParams2* defaults,
                                 const LsBooking* booking, LogicalTree* tree, const MetaLogicalStructure* meta,
                                 int32_t node_count) {
    using namespace fu_fix2;
    if (!map) return kLsMissing;
    // A map without a grid or groups is no error: there is nothing to locate and the tree stays
    // unchanged.
    if (map->rows <= 0 || map->cols <= 0 || !map->group_of || !map->boxes || map->group_count <= 0 || !map->groups)
        return 0;
    View v;
    uint32_t r = ViewMake(map, node_count, &v);
    LsSubCellMap* m = &v.map;
    if (!r) {
        // The order matters. Spans come first because Absorb and everything after it read them,
        // kinds come next because Absorb selects by them, and the pending merge sees the grid as
        // Absorb left it.
        fu_cell_spans(m);
        Classify(m, defaults, booking, meta);
        Absorb(m, v.list.grid);
        fu_merge_pending(v.list.grid, m);
        r = PairItems(m, &v.list);
        for (int32_t fixes = 1; !r && fixes;) r = GrowPass(m, &v.list, kItem, 1 | 4 | 8 | 16 | 64, &fixes);
        // The mask of groups that may be grown over leaves out 16 and 1024 here, the kinds of
        // items that already have a location.
        for (int32_t fixes = 1; !r && fixes;) r = GrowPass(m, &v.list, kFixed | kFixedRight, 1 | 4 | 8 | 64, &fixes);
        if (!r) r = Apply(m, &v.list, tree, locations);
    }
    // Runs on failure too. The view starts out zeroed, so an array that was not reached is a null
    // pointer.
    ViewFree(&v);
    return r;
}

uint32_t FU_FixDataLocation2(const DocPageImage*, LsSubCellMap2* maps, int32_t map_count, const DocStructure*,
                             const LsParams2* defaults, const LsBooking* booking, LogicalTree* tree,
                             const MetaLogicalStructure* meta, LsHitSet**, int32_t node_count) {
    if (map_count > 0 && !maps) return kLsMissing;
    if (!tree) return kLsMissing;
    uint16_t* locations = nullptr;
    if (tree->node_count > 0) {
        // One zeroed block of records serves all maps of the call. With an empty tree the pointer
        // stays null, which Apply allows for.
        locations = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(tree->node_count) * 8, sizeof(uint16_t)));
        if (!locations) return kLsNoMemory;
    }
    uint32_t r = 0;
    // The first map that fails ends the loop. Strings added for earlier maps stay in the tree.
    for (int32_t i = 0; !r && i < map_count; ++i)
        r = FU_FixDataLocation2_map(&maps[i], locations, defaults, booking, tree, meta, node_count);
    OCR_FREE(locations);
    return r;
}


// ---- List tables ----

namespace ls_list2 {

const LsCell* FirstSubCell(const LsObject* o) {
    return o && o->cell_extra && o->cell_count > 0 ? o->cell_extra[0] : nullptr;
}

const LsObject* Chosen(const LsConvertNode* n) {
    return n && n->state.chosen ? n->state.chosen->object : nullptr;
}

bool InWork(const LsWork* t, const LsCell* c) {
    // Range checks come before the grid is read. The last test compares pointers, so a cell of
    // another table with the same row and column is not taken for one of this table.
    if (!c || !t->grid || c->row_first >= t->row_end || c->col_first >= t->col_end) return false;
    const LsSubCell* s = t->grid[c->row_first] ? t->grid[c->row_first][c->col_first] : nullptr;
    return s && s->owner == c;
}

const LogicalString* FirstString(const LogicalNode* n) {
    return n && n->connected && n->connected_count > 0 ? n->connected[0] : nullptr;
}

LogicalNode* TreeNodeOfMeta(LogicalTree* tree, const MetaNode* m) {
    // Returns the first tree node with the meta id, or null when the meta node is null or has no
    // tree node.
    for (int32_t i = 0; m && tree->nodes && i < tree->node_count; ++i)
        if (tree->nodes[i] && tree->nodes[i]->meta_node_id == m->id) return tree->nodes[i];
    return nullptr;
}

// The index also serves as index into the tree's nodes, since both lists are walked in parallel
// below. -1 means the node is null or not in the list.
int32_t IndexOf(const LsConvert* conv, const LsConvertNode* n) {
    for (int32_t i = 0; n && i < conv->node_count; ++i)
        if (conv->nodes[i] == n) return i;
    return -1;
}

// The first generation's list services read their thresholds from its
// parameter record: the list node's fix and text words fill the ones used.
LsParams ListParams(const MetaNode* list) {
    LsParams p{};
    const LsParams2Fix* fix = list ? list->params.fix : nullptr;
    // Without a fix record the thresholds fall back to 3, 2, 15 and 0.7.
    p.match.band_step = fix ? fix->word2 : 3;
    p.match.rule_slack = fix ? fix->word3 : 2;
    p.match.rule_min = fix ? fix->word4 : 15;
    p.match.rule_share = fix ? fix->word5 : 0.7f;
    const LsParams2Text& text = ls_params2_text(list ? &list->params : nullptr);
    p.limits.min_height_ratio = text.min_height;
    p.limits.sep_gap_factor = text.height_limit;
    return p;
}

// A new string in front of the node's groups with the node as its one owner.
uint32_t FrontString(LogicalTree* tree, LogicalNode* n, LogicalString** out) {
    LogicalString** made = nullptr;
    int32_t count = 0;
    if (const uint32_t r = ls_make_tree_append(tree, &n->candidates, &n->candidate_count, &made, &count, 1)) return r;
    if (count != 1) return kLsMissing;
    LogicalString* s = made[0];
    s->owners = static_cast<LogicalNode**>(OCR_CALLOC(1, sizeof(LogicalNode*)));
    if (!s->owners) return kLsNoMemory;
    s->owners[0] = n;
    s->owner_count = 1;
    // The connected strings are replaced, not extended, so FirstString returns the new string from
    // now on. ls_list_place2 relies on this when it checks for places already taken.
    n->connected = made;
    n->connected_count = count;
    *out = s;
    return 0;
}

void SetBox(LogicalString* s, const uint16_t* b) { s->box = OcrBox{b[0], b[1], b[2], b[3]}; }

// A placed string is filled as a word record of the object: its box, the
// characters its rate matched, its document cells and its text.
uint32_t Fill(LogicalString* s, const LsObject* o) {
    LsWordRecord word{};
    std::memcpy(word.box, o->area, sizeof word.box);
    word.rate = o->rate;
    word.count = o->num;
    word.chars = o->chars;
    word.cells = o->cells;
    word.cell_count = o->cell_count;
    return ls_make_tree_fill_string(s, &word);
}

void OBox(const LogicalString* s, uint16_t* b) {
    b[0] = s->box.x1;
    b[1] = s->box.y1;
    b[2] = s->box.x2;
    b[3] = s->box.y2;
}

}  // namespace ls_list2

uint32_t ls_list_block2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv, LsListRange* block,
                        uint16_t* work_box) {
    using namespace ls_list2;
    // The block is set to all zeros right after this check, so an early return with 0 tells the
    // caller that no block was found.
    if (!work || !doc || !tree || !conv || !block) return kLsMissing;
    *block = LsListRange{};
    if (!work->grid || !work->x_lines || !work->y_lines || work->row_end <= work->row_first) return 0;
    if (work_box) {
        work_box[0] = work->x_lines[work->col_first];
        work_box[1] = work->y_lines[work->row_first];
        work_box[2] = work->x_lines[work->col_end];
        work_box[3] = work->y_lines[work->row_end];
    }
    // Members: the items of each list decided by its record rows, per row.
    auto* hist = static_cast<int32_t*>(OCR_CALLOC(work->row_end + 1u, sizeof(int32_t)));
    if (!hist) return kLsNoMemory;
    const MetaNode* list = nullptr;
    // Counts, for each grid row, the list items whose cell covers it. A cell from row 2 to end row
    // 4 adds one to rows 2 and 3.
    for (int32_t i = 0; tree->nodes && i < tree->node_count && i < conv->node_count; ++i) {
        if (!tree->nodes[i] || tree->nodes[i]->attribute != 1) continue;
        const LsConvertNode* ln = conv->nodes[i];
        for (int32_t k = 0; ln && ln->children && k < ln->child_count; ++k) {
            const LsConvertNode* x = ln->children[k];
            // Takes children of kind 0 with state bit 16 set and bit 8 clear. The rest do not vote
            // for the block's rows.
            if (!x || !(x->state.state & 16) || (x->state.state & 8) || !x->meta || x->meta->kind != 0) continue;
            const LsCell* c = FirstSubCell(Chosen(x));
            if (!InWork(work, c)) continue;
            // The first list with a counted item supplies the thresholds. Without any, list stays
            // null and no block is searched for.
            if (!list) list = ln->meta;
            for (int32_t r = c->row_first; r < c->row_end && r < work->row_end; ++r) ++hist[r];
        }
    }
    const LsParams params = ListParams(list);
    const LsBooking* booking = conv->booking;
    LsListRange g{};
    int32_t s = -1, e = -1;
    const uint32_t made = list ? fu_list_block(work, doc, &params, booking, hist, &g, &s, &e) : 0;
    // Freed before the result is looked at, so the error return does not leak it.
    OCR_FREE(hist);
    if (made) return made;
    if (s < 0) return 0;

    // The header items, by their left edge, and their data columns.
    LsListHeader h{};
    const LsConvertNode* items[kLsListItemMax];
    for (int32_t i = 0; i < conv->node_count && h.count < kLsListItemMax; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta || n->meta->kind != 0 || n->state.state == 0 || (n->state.state & 8)) continue;
        const LsObject* o = Chosen(n);
        const LsCell* c = FirstSubCell(o);
        // Only items whose cell lies completely in rows s to e are header items, with e exclusive.
        if (!InWork(work, c) || c->row_first < s || c->row_end > e) continue;
        // items, x1, x2 and cells are parallel arrays, so the sort below must swap all four
        // together.
        items[h.count] = n;
        h.x1[h.count] = o->area[0];
        h.x2[h.count] = o->area[2];
        h.cells[h.count++] = c;
    }
    for (int32_t a = 0; a < h.count; ++a)
        for (int32_t b = a + 1; b < h.count; ++b)
            if (h.x1[b] < h.x1[a]) {
                std::swap(items[a], items[b]);
                std::swap(h.cells[a], h.cells[b]);
                std::swap(h.x1[a], h.x1[b]);
                std::swap(h.x2[a], h.x2[b]);
            }
    // A first item without columns of its own gets no string.
    int32_t skipped = 0;
    if (const uint32_t r = fu_list_columns(work, &params, &g, &h, &skipped)) return r;
    // The header record was adjusted by fu_list_columns, which does not know items. Moving items
    // down by one puts both in step again.
    if (skipped)
        for (int32_t k = 0; k < h.count; ++k) items[k] = items[k + 1];

    LogicalString* strings[kLsListItemMax];
    const LsConvertNode* owners[kLsListItemMax];
    int32_t count = 0;
    for (int32_t k = 0; k < h.count; ++k) {
        const LsConvertNode* n = items[k];
        // Needs exactly one child, of kind 1. An item with several children gets no column string,
        // since one column could not be divided among them.
        if (n->child_count != 1 || !n->children || !n->children[0] || !n->children[0]->meta ||
            n->children[0]->meta->kind != 1)
            continue;
        LogicalNode* child = TreeNodeOfMeta(tree, n->children[0]->meta);
        if (!child) continue;
        LogicalString* str = nullptr;
        if (const uint32_t r = FrontString(tree, child, &str)) return r;
        str->area_kind = kLogicalAreaCell;
        // left and right are indices into the column lines. The string spans the item's columns
        // over the full height of the block, from the line above its first row to the line at its
        // end.
        const uint16_t b[4] = {work->x_lines[h.left[k]], work->y_lines[g.row_first], work->x_lines[h.right[k]],
                               work->y_lines[g.row_end]};
        SetBox(str, b);
        owners[count] = n->children[0];
        strings[count++] = str;
    }
    // A block one row high and tall ends above its longest empty run.
    const int32_t ch = static_cast<int32_t>(booking ? booking->char_height : 0u);
    // With a character height of 30 the cut is tried for a single row more than 240 high. Without
    // a booking the limit is 0, so any single row is tried.
    if (g.row_end - g.row_first == 1 && work->y_lines[g.row_end] - work->y_lines[g.row_first] > 8 * ch) {
        uint16_t before[kLsListItemMax];
        for (int32_t k = 0; k < count; ++k) before[k] = strings[k]->box.y2;
        if (const uint32_t r = fu_list_gap_cut(work, doc, &params, booking, &g, strings, count)) return r;
        // Only strings whose bottom edge was really moved lose the cell kind, because their box no
        // longer ends on a grid line.
        for (int32_t k = 0; k < count; ++k)
            if (strings[k]->box.y2 != before[k]) strings[k]->area_kind = kLogicalAreaUndefined;
    }
    // A given area of the child that matches the block gives it its box.
    for (int32_t k = 0; k < count; ++k) {
        const LsLevel* l0 = owners[k]->levels && owners[k]->level_count > 0 ? owners[k]->levels[0] : nullptr;
        uint16_t sb[4];
        OBox(strings[k], sb);
        const LsObject* best = nullptr;
        int16_t best_share = -1;
        for (int32_t q = 0; l0 && l0->cands && q < l0->cand_count; ++q) {
            const LsCandidate2* c = l0->cands[q];
            if (!c || c->state.flags != 0 || !c->object || c->object->flags != 0 || c->object->origin != 2) continue;
            int16_t a = 0, b = 0;
            ls_box_overlap(c->object->area, sb, &a, &b);
            // It is enough that one of the two shares is above 900, so an area much smaller or
            // larger than the string's box gets this far.
            if (a <= 900 && b <= 900) continue;
            const int16_t smaller = std::min(a, b);
            // The smaller share ranks the areas, which favours a similar size. Shares of 950 and
            // 600 rank at 600 and lose to 920 and 880, ranked at 880. On a tie the earlier
            // candidate stays.
            if (smaller > best_share) {
                best_share = smaller;
                best = c->object;
            }
        }
        if (best) {
            SetBox(strings[k], best->area);
            strings[k]->area_kind = kLogicalAreaUndefined;
        }
    }
    *block = g;
    return 0;
}

// Places the data of list items one mode at a time: mode 1 by position right of the item, mode 2
// by equal grid rows, mode 4 without a candidate, as the rest of the item's row. Each mode reads
// the strings left by the ones before it.
uint32_t ls_list_place2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv,
                        const LsListRange* block, int32_t mode) {
    using namespace ls_list2;
    if (!work || !doc || !tree || !conv || !block) return kLsMissing;
    if (!work->x_lines || !work->y_lines || block->col_end > work->col_end || block->row_end > work->row_end) return 0;
    // The lower limit is the end of the working table, not of the block, so items under the block
    // are reached as well. Sideways the item must lie completely within the block's columns.
    const int32_t top = work->y_lines[block->row_first], bottom = work->y_lines[work->row_end];
    const int32_t left = work->x_lines[block->col_first], right = work->x_lines[block->col_end];
    for (int32_t i = 0; tree->nodes && i < tree->node_count && i < conv->node_count; ++i) {
        LogicalNode* node = tree->nodes[i];
        const LogicalString* S = FirstString(node);
        if (!S || !node->parent || node->parent->attribute != 2) continue;
        if (S->box.y2 <= top || S->box.y1 >= bottom || S->box.x1 < left || S->box.x2 > right) continue;
        const LsConvertNode* n = conv->nodes[i];
        const LsObject* no = Chosen(n);
        const LsCell* ns = FirstSubCell(no);
        if (!n || n->state.state == 0 || !no || no->cell_count <= 0 || n->child_count != 1 || !n->children ||
            !n->children[0])
            continue;
        LsConvertNode* C = n->children[0];
        const int32_t ci = IndexOf(conv, C);
        LogicalNode* cnode = ci >= 0 && ci < tree->node_count ? tree->nodes[ci] : nullptr;
        if (!cnode) continue;
        const LsObject* co = Chosen(C);
        // A child that already has a choice and text keeps it if the chosen object lies inside the
        // block and uses a document cell other than the item's first one. Otherwise it is open to
        // a new place.
        if (C->state.state != 0 && co && FirstString(cnode) && FirstString(cnode)->text) {
            bool other_cells = false;
            for (int32_t k = 0; co->cells && k < co->cell_count && !other_cells; ++k)
                other_cells = co->cells[k] != no->cells[0];
            const bool inside = co->area[0] >= left && co->area[2] <= right && co->area[1] >= top &&
                                co->area[3] <= work->y_lines[block->row_end];
            if (other_cells && inside) continue;
        }
        const LsCandidate2* win = nullptr;
        const LsLevel* l0 = C->levels && C->level_count > 0 ? C->levels[0] : nullptr;
        for (int32_t q = 0; mode != 4 && l0 && l0->cands && q < l0->cand_count; ++q) {
            const LsCandidate2* c = l0->cands[q];
            if (!c || !c->object || c->object->origin == 2 || c->object->flags != 0) continue;
            // Candidates with flags are skipped unless 0x800 is among them.
            if (c->state.flags != 0 && !(c->state.flags & 0x800)) continue;
            const uint16_t* a = c->object->area;
            bool takes = false;
            if (mode == 1) {
                // The candidate must share some height with the item's string and start at or
                // after its right edge.
                takes = a[1] < S->box.y2 && a[3] > S->box.y1 && a[0] >= S->box.x2;
            } else if (mode == 2) {
                const LsCell* xs = FirstSubCell(c->object);
                // Compares grid rows instead of pixel positions: the first cells of both must
                // start and end in the same rows.
                takes = xs && ns && c->object->no_cell == 0 && xs->row_first == ns->row_first &&
                        xs->row_end == ns->row_end && a[0] >= S->box.x2;
            }
            // A candidate that overlaps the first string of any node is rejected. This includes
            // the child's own string, so a later mode does not place the same candidate again.
            for (int32_t j = 0; takes && j < tree->node_count; ++j) {
                const LogicalString* other = FirstString(tree->nodes[j]);
                if (!other) continue;
                uint16_t ob[4];
                OBox(other, ob);
                int16_t sa = 0, sb = 0;
                ls_box_overlap(a, ob, &sa, &sb);
                if (sa > 0 && sb > 0) takes = false;
            }
            // The leftmost candidate wins, which is the one nearest to the item because all start
            // right of it.
            if (takes && (!win || a[0] < win->object->area[0])) win = c;
        }
        // Modes 1 and 2 need a candidate. Mode 4 has none and acts only on children that still
        // have no string.
        if (!win && (mode != 4 || cnode->connected_count > 0)) continue;
        LogicalString* str = nullptr;
        if (const uint32_t r = FrontString(tree, cnode, &str)) return r;
        str->area_kind = kLogicalAreaChars;
        // With no candidate the box starts out as all 0xFFFF. In mode 4 the cell span below is
        // then worked out from the item's own cell.
        static constexpr uint16_t kNone[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        SetBox(str, win ? win->object->area : kNone);
        if (win) {
            if (const uint32_t r = Fill(str, win->object)) return r;
        }
        // Only mode 1 writes the choice back to the conversion state. win cannot be null here,
        // because mode 1 without a candidate has already moved on to the next node.
        if (mode == 1) {
            C->state.chosen = const_cast<LsCandidate2*>(win);
            C->state.state = 1;
        } else if (mode == 2) {
            const LsCell* ws = FirstSubCell(win->object);
            if (ws)
                fu_list_cell_span(work, ws, ws->col_end | static_cast<uint32_t>(ws->row_first) << 16,
                                  block->col_end | static_cast<uint32_t>(ws->row_end) << 16, block->col_end, str);
        } else if (ns) {
            fu_list_cell_span(work, ns, ns->col_end | static_cast<uint32_t>(ns->row_first) << 16,
                              block->col_end | static_cast<uint32_t>(ns->row_end) << 16, block->col_end, str);
        }
    }
    return 0;
}

uint32_t ls_list_data2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv) {
    LsListRange block{};
    uint16_t box[4] = {};
    if (const uint32_t r = ls_list_block2(work, doc, tree, conv, &block, box)) return r;
    // Range ends are exclusive, so an end of 0 can only be the empty range that ls_list_block2
    // leaves when it finds nothing.
    if (block.col_end == 0 || block.row_end == 0) return 0;
    // The order matters: mode 4 fills only children that the two candidate modes left without a
    // string, so it has to come last.
    for (const int32_t mode : {1, 2, 4})
        if (const uint32_t r = ls_list_place2(work, doc, tree, conv, &block, mode)) return r;
    return 0;
}
