// Map-cell classification and merging: the front half of the data-location
// step. Every cell of a table's sub-cell map is classified by what it holds
// (no item, one item, items with data inside, ...), a lone item cell is
// merged with the neighbour that holds its data, and the merges are
// recorded. The grid routines here serve both halves; they work on the
// merge grid, a work copy of the map's cell_of.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace fu_classify {

// A string may have several owners, but classification goes by the first one; a string without
// owners gives null, and callers skip it.
const LogicalNode* FirstOwner(const LogicalString* t) {
    return t && t->owners && t->owner_count > 0 ? t->owners[0] : nullptr;
}

// ls_box_overlap works on four uint16_t values in the order x1, y1, x2, y2, so the tree's box is
// narrowed here before it is compared with a map cell.
void Box(const LogicalString* t, uint16_t* b) {
    b[0] = static_cast<uint16_t>(t->box.x1);
    b[1] = static_cast<uint16_t>(t->box.y1);
    b[2] = static_cast<uint16_t>(t->box.x2);
    b[3] = static_cast<uint16_t>(t->box.y2);
}

// Borders count as inside: a string that touches the cell's edge still passes.
bool Within(const LogicalString* t, const LsMapCell* m) {
    return t->box.x1 >= m->mx1 && t->box.y1 >= m->my1 && t->box.x2 <= m->mx2 && t->box.y2 <= m->my2;
}

bool ChildHasCells(const LogicalNode* o) {
    for (uint32_t k = 0; o->children && k < o->child_count; ++k)
        if (o->children[k] && o->children[k]->connected_count > 0) return true;
    return false;
}

const LsNodeDef* DefOf(const LsNodeDefSet* defs, uint32_t attr) {
    const LsNodeDef* found = nullptr;
    for (int32_t i = 0; defs && defs->nodes && i < defs->node_count; ++i)
        if (defs->nodes[i] && defs->nodes[i]->id == attr) {
            found = defs->nodes[i];
            break;
        }
    return found;
}

// Some definition of the item's identifier takes one string, so does its
// parent, and one of its children is a data node taking one string.
bool ListRule(const LsNodeDefSet* defs, uint32_t attr) {
    for (int32_t i = 0; defs && defs->nodes && i < defs->node_count; ++i) {
        const LsNodeDef* d = defs->nodes[i];
        // Several definitions may carry the same identifier, so one that fails the test moves the
        // search on to the next instead of ending it.
        if (!d || d->id != attr || d->max_str_no != 1 || !d->parent || d->parent->max_str_no != 1) continue;
        for (int32_t k = 0; d->child_defs && k < d->child_count; ++k)
            if (d->child_defs[k] && d->child_defs[k]->kind == 1 && d->child_defs[k]->max_str_no == 1) return true;
    }
    return false;
}

// The grid is stored row by row: with 6 columns, row 2, column 3 is entry 15. Nothing is checked
// here, so callers must keep r and c within the map.
int32_t At(const int32_t* grid, int32_t cols, int32_t r, int32_t c) { return grid[r * cols + c]; }

}  // namespace fu_classify


// Derives each cell's span from the places that name it in cell_of. A cell named nowhere keeps -1
// in all four fields, and row_first < 0 is the test for "not placed" used by the grid routines and
// the merge. Places with an index outside the cell list are passed over.
void fu_cell_spans(LsSubCellMap* map) {
    using namespace fu_classify;
    if (!map || !map->cells) return;
    for (int32_t i = 0; i < map->cell_count; ++i) {
        LsMapCell& c = map->cells[i];
        c.row_first = c.col_first = c.row_last = c.col_last = -1;
    }
    for (int32_t r = 0; map->cell_of && r < map->rows; ++r)
        for (int32_t c = 0; c < map->cols; ++c) {
            const int32_t k = map->cell_of[r * map->cols + c];
            if (k < 0 || k >= map->cell_count) continue;
            LsMapCell& m = map->cells[k];
            // The first place found seeds all four bounds; comparing against the initial -1
            // instead would leave the first row and column stuck at -1. Places (1,2), (1,3), (2,2)
            // and (2,3) end as rows 1 to 2, columns 2 to 3.
            if (m.row_first < 0) {
                m.row_first = m.row_last = r;
                m.col_first = m.col_last = c;
                continue;
            }
            if (r < m.row_first) m.row_first = r;
            if (r > m.row_last) m.row_last = r;
            if (c < m.col_first) m.col_first = c;
            if (c > m.col_last) m.col_last = c;
        }
}

void fu_span_union(int32_t* out, const int32_t* a, const int32_t* b) {
    using namespace fu_classify;
    // A span is row_first, col_first, row_last, col_last, all inclusive. The result is built in a
    // local array because out may be one of the inputs, as in the union loop of
    // fu_merge_item_cells. Example: {1,2,1,3} and {2,0,2,3} give {1,0,2,3}.
    const int32_t s[4] = {a[0] < b[0] ? a[0] : b[0], a[1] < b[1] ? a[1] : b[1], a[2] > b[2] ? a[2] : b[2],
                          a[3] > b[3] ? a[3] : b[3]};
    std::memcpy(out, s, sizeof s);
}

void fu_span_rest(int32_t* out, const int32_t* a, const int32_t* b) {
    using namespace fu_classify;
    // b must be a part of a that shares its top left or bottom right corner; what is left over is
    // then one rectangle. With a {2,1,4,6} and b {2,1,4,3} the last rows agree, so the rest is the
    // columns to the right, {2,4,4,6}. If neither corner is shared, out is left as it was.
    if (a[0] == b[0] && a[1] == b[1]) {
        if (a[2] == b[2]) {
            const int32_t s[4] = {a[0], b[3] + 1, a[2], a[3]};
            std::memcpy(out, s, sizeof s);
        } else {
            const int32_t s[4] = {b[2] + 1, a[1], a[2], a[3]};
            std::memcpy(out, s, sizeof s);
        }
    } else if (a[2] == b[2] && a[3] == b[3]) {
        if (a[0] == b[0]) {
            const int32_t s[4] = {a[0], a[1], b[2], b[1] - 1};
            std::memcpy(out, s, sizeof s);
        } else {
            const int32_t s[4] = {a[0], a[1], b[0] - 1, b[3]};
            std::memcpy(out, s, sizeof s);
        }
    }
}

void fu_fill_span(int32_t* grid, int32_t cols, const int32_t* span, int32_t value) {
    using namespace fu_classify;
    // Both ends are inclusive, and no bounds are checked: the span must belong to a placed cell,
    // since a row of -1 would index in front of the grid.
    for (int32_t r = span[0]; r <= span[2]; ++r)
        for (int32_t c = span[1]; c <= span[3]; ++c) grid[r * cols + c] = value;
}

// Tells whether a cell still has a place in the merge grid. Merges overwrite the places of
// swallowed cells but leave their records and spans alone, so a span by itself does not prove that
// the cell is still there.
bool fu_cell_in_grid(const int32_t* grid, const LsSubCellMap* map, int32_t cell) {
    using namespace fu_classify;
    const LsMapCell& m = map->cells[cell];
    if (m.row_first < 0) return false;
    // A cell mostly stands in its own span; other places are looked at last.
    for (int32_t r = m.row_first; r <= m.row_last; ++r)
        for (int32_t c = m.col_first; c <= m.col_last; ++c)
            if (grid[r * map->cols + c] == cell) return true;
    // The full scan is needed because fu_classify_cells can write a cell's index over the span of
    // another cell without widening the first cell's own span.
    for (int32_t r = 0; r < map->rows; ++r)
        for (int32_t c = 0; c < map->cols; ++c)
            if (grid[r * map->cols + c] == cell) return true;
    return false;
}

namespace fu_classify {

// The neighbour at (r, c) of the grid, tested against the mask; a union
// rectangle holding a third cell refuses it.
void Neighbour(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell, int32_t r,
               int32_t c, int32_t mask) {
    *ok = 0;
    *index = -1;
    // The lookup uses the merge grid and not cell_of, so a neighbour swallowed earlier is seen as
    // the cell that took it.
    const int32_t n = At(grid, map->cols, r, c);
    if (n < 0 || n >= map->cell_count) return;
    *index = n;
    // Kinds are single bits, so one mask can admit several of them. When the mask refuses the
    // neighbour, index still names it while ok stays 0; callers therefore have to test ok.
    if ((map->cells[n].kind & mask) == 0) return;
    int32_t u[4];
    // A merge turns the whole union rectangle into one cell, so it may hold nothing but these two.
    // A cell at {1,0,1,0} with a right neighbour {1,1,2,1} has the union {1,0,2,1}; place (2,0)
    // belongs to neither, and the pair is refused. An unassigned place refuses it in the same way.
    fu_span_union(u, ls_map_span(map->cells[cell]).v, ls_map_span(map->cells[n]).v);
    for (int32_t y = u[0]; y <= u[2]; ++y)
        for (int32_t x = u[1]; x <= u[3]; ++x) {
            const int32_t k = At(grid, map->cols, y, x);
            if (k != cell && k != n) {
                *index = -1;
                return;
            }
        }
    *ok = 1;
}

}  // namespace fu_classify

// Looks one column past the cell in its first row only; a neighbour that starts lower down is not
// found. At the edge of the map the result is ok 0 and index -1, and the other three directions
// behave alike.
void fu_neighbour_right(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                        int32_t mask) {
    using namespace fu_classify;
    const LsMapCell& m = map->cells[cell];
    *ok = 0;
    *index = -1;
    if (m.col_last + 1 < map->cols) Neighbour(map, ok, index, grid, cell, m.row_first, m.col_last + 1, mask);
}
void fu_neighbour_left(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                       int32_t mask) {
    using namespace fu_classify;
    const LsMapCell& m = map->cells[cell];
    *ok = 0;
    *index = -1;
    if (m.col_first >= 1) Neighbour(map, ok, index, grid, cell, m.row_first, m.col_first - 1, mask);
}
// The place looked at is under the cell's first column, so of several cells below a wide one the
// leftmost is considered.
void fu_neighbour_below(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                        int32_t mask) {
    using namespace fu_classify;
    const LsMapCell& m = map->cells[cell];
    *ok = 0;
    *index = -1;
    if (m.row_last + 1 < map->rows) Neighbour(map, ok, index, grid, cell, m.row_last + 1, m.col_first, mask);
}
void fu_neighbour_above(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                        int32_t mask) {
    using namespace fu_classify;
    const LsMapCell& m = map->cells[cell];
    *ok = 0;
    *index = -1;
    if (m.row_first >= 1) Neighbour(map, ok, index, grid, cell, m.row_first - 1, m.col_first, mask);
}

// first and last index the sub-cells, row * cols + column, and their outer corners make the pixel
// rectangle. The flag is set when the centre of a string connected to a child of one of the cell's
// owners lies strictly inside it. Here all owners of a string are followed, not just the first.
void fu_child_data_in_span(int32_t* flag, int32_t first, int32_t last, int32_t cell, const LsSubCellMap* map) {
    using namespace fu_classify;
    *flag = 0;
    const LsMapCell& a = map->subcells[first];
    const LsMapCell& b = map->subcells[last];
    const LsMapCell& m = map->cells[cell];
    for (int32_t i = 0; m.tree_cells && i < m.tree_cell_count; ++i) {
        const LogicalString* t = m.tree_cells[i];
        for (int32_t o = 0; t && t->owners && o < t->owner_count; ++o) {
            const LogicalNode* owner = t->owners[o];
            for (uint32_t k = 0; owner && owner->children && k < owner->child_count; ++k) {
                const LogicalNode* child = owner->children[k];
                for (int32_t j = 0; child && child->connected && j < child->connected_count; ++j) {
                    const LogicalString* d = child->connected[j];
                    if (!d) continue;
                    const int32_t cx = (d->box.x1 + d->box.x2) / 2, cy = (d->box.y1 + d->box.y2) / 2;
                    if (cx > a.x1 && cx < b.x2 && cy > a.y1 && cy < b.y2) {
                        *flag = 1;
                        return;
                    }
                }
            }
        }
    }
}

// Reads cell_of, the map as it was before merging, so the answer does not depend on which merges
// have already changed the grid. The span must lie within the map.
void fu_item_in_span(int32_t* flag, const int32_t* span, const LsSubCellMap* map) {
    using namespace fu_classify;
    *flag = 0;
    for (int32_t r = span[0]; r <= span[2]; ++r)
        for (int32_t c = span[1]; c <= span[3]; ++c) {
            const int32_t k = map->cell_of[r * map->cols + c];
            if (k < 0 || k >= map->cell_count) continue;
            const LsMapCell& m = map->cells[k];
            for (int32_t i = 0; m.tree_cells && i < m.tree_cell_count; ++i) {
                const LogicalNode* o = FirstOwner(m.tree_cells[i]);
                if (o && o->kind == 0) {
                    *flag = 1;
                    return;
                }
            }
        }
}

// There is one classification only: the variant that reads its two limits
// from another parameter layout (an `area` block with the item share in its
// fourth word pair, a `tree` block with the room factor) and its definitions
// from another definition-set layout has no record here to read. The second
// generation's parameter record (LsParams2) has neither block, and nothing
// calls for such a variant; building it would mean inventing the layout.
uint32_t fu_classify_cells(LsSubCellMap* map, const LsParams* params, const LsBooking* stats,
                           const LsNodeDefSet* defs, int32_t* grid) {
    using namespace fu_classify;
    if (!map || !params || !grid) return kLsMissing;
    // One share drives both limits, in thousandths: an item counts in the cell when more than
    // share of its box is inside, a data string when more than 1000 - share is. With 300, an item
    // needs over 300 and a data string over 700.
    const int32_t share = params->area.fix_item_share;
    // Without booking statistics the room limit is 0, so any free space to the right of a
    // contained data string passes the room test.
    const float room = static_cast<float>(params->tree.fix_room_factor) *
                       static_cast<float>(stats ? stats->char_height : 0u);
    for (int32_t ci = 0; map->cells && ci < map->cell_count; ++ci) {
        LsMapCell& c = map->cells[ci];
        // A map cell with no document cell gets kind 256 and is finished; its flags and mark are
        // not touched, and the containment pass at the end refuses it as a host.
        if (!c.doc_cell) {
            c.kind = 256;
            continue;
        }
        const uint16_t m[4] = {c.mx1, c.my1, c.mx2, c.my2};
        int32_t i = 0, j = 0, mm = 0, g = 0, h = 0;
        for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
            const LogicalString* t = c.tree_cells[k];
            const LogicalNode* o = FirstOwner(t);
            if (!o) continue;
            uint16_t b[4];
            Box(t, b);
            int16_t p = 0, unused = 0;
            // p is the share of the string's box that lies in the map cell. From here on i counts
            // data strings, j counts items, and mm, h and g tell where the items' data cells lie.
            ls_box_overlap(b, m, &p, &unused);
            if (o->kind == 1) {
                if (p > 1000 - share) ++i;
            } else if (o->kind == 0) {
                if (p <= share) continue;
                ++j;
                for (uint32_t q = 0; o->children && q < o->child_count; ++q) {
                    const LogicalNode* child = o->children[q];
                    for (int32_t x = 0; child && child->connected && x < child->connected_count; ++x) {
                        const LogicalString* cc = child->connected[x];
                        for (uint32_t y = 0; cc && cc->cells && y < cc->cell_count; ++y) {
                            const DocNode* l = cc->cells[y];
                            if (!l) continue;
                            // Overlap on both axes means the data is inside the cell (mm). Sharing
                            // only the x range and lying beneath it counts as below (g), sharing
                            // only the y range and lying past its right side counts as right (h).
                            const bool hor = l->box.x1 < m[2] && l->box.x2 > m[0];
                            const bool ver = l->box.y1 < m[3] && l->box.y2 > m[1];
                            if (hor && ver) ++mm;
                            else if (hor && l->box.y1 + 11 > m[3]) ++g;
                            else if (ver && l->box.x1 + 11 > m[2]) ++h;
                        }
                    }
                }
            } else {
                // An owner of any other kind stops the whole classification; cells handled before
                // it keep what they were given.
                return kLsMissing;
            }
        }
        c.flags = 0;
        // The low bits give the place of the data, 1 inside, 2 right, 4 below, and 0x10 says that
        // some data was seen at all. Data both right and below gives 0x12 | 0x14 = 0x16. A value
        // of 0 is the sign for fu_merge_item_cells to go by the neighbours' hits and the cell's
        // shape.
        if (mm > 0) c.flags = 0x11;
        if (h > 0) c.flags |= 0x12;
        if (g > 0) c.flags |= 0x14;
        if (i > 0) c.flags |= 0x10;
        bool item_check = true, room_check = false;
        if (j == 1 && mm == 0) {
            // Kind 2, one item with no data inside, is the kind that fu_merge_item_cells works on.
            // Mark 2 later selects the list kinds 512 and 1024 in place of 16.
            c.kind = 2;
            const LogicalNode* o = c.tree_cell_count > 0 ? FirstOwner(c.tree_cells[0]) : nullptr;
            if (o && ListRule(defs, o->meta_node_id)) c.mark = 2;
        } else if (j == 1) {
            // For a lone item with its data inside, the kind depends on the data strings counted:
            // one gives 8, none gives 32, several give 512.
            c.kind = i == 1 ? 8 : i == 0 ? 32 : 512;
            c.mark = 1;
        } else if (j >= 2) {
            c.kind = i == 0 ? 32 : i == 1 ? 1 : 512;
            c.mark = 1;
        } else {
            item_check = false;
            room_check = i == 1;
            c.kind = i == 0 ? 1 : i == 1 ? 4 : 512;
            c.mark = 1;
        }
        if (item_check) {
            for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
                const LogicalString* t = c.tree_cells[k];
                const LogicalNode* o = FirstOwner(t);
                if (!o || o->kind != 0 || !Within(t, &c)) continue;
                const float th = static_cast<float>(t->box.y2 - t->box.y1), mw = static_cast<float>(c.mx2 - c.mx1);
                // Room counts as free when it is more than twice the text height below the item or
                // more than half the cell width to its right. An item 20 high with 50 pixels under
                // it gives 2.5 and passes. Mark 4 is set only if none of the item's children has
                // cells yet.
                const bool below = th > 0 && static_cast<float>(c.my2 - t->box.y2) / th > 2.0f;
                const bool right = mw > 0 && static_cast<float>(c.mx2 - t->box.x2) / mw > 0.5f;
                if ((below || right) && !ChildHasCells(o)) c.mark |= 4;
            }
            if (j >= 3) c.mark |= 4;
        }
        // For a cell with one data string and no item, 0x20 records free space to the right beyond
        // the limit. A room factor of 3 and a character height of 24 ask for more than 72 pixels.
        // The merge reads the flag when it picks between kinds 512 and 1024.
        if (room_check)
            for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
                const LogicalString* t = c.tree_cells[k];
                const LogicalNode* o = FirstOwner(t);
                if (o && o->kind == 1 && Within(t, &c) && static_cast<float>(c.mx2 - t->box.x2) > room) c.flags |= 0x20;
            }
    }
    // A no-item cell that lies mostly inside another cell reads as part of it.
    for (int32_t a = 0; map->cells && a < map->cell_count; ++a) {
        // This needs a second pass, since it compares cells by kind and all kinds must be known
        // first.
        const LsMapCell& A = map->cells[a];
        if (A.kind != 1 || A.row_first < 0) continue;
        const uint16_t ab[4] = {A.mx1, A.my1, A.mx2, A.my2};
        for (int32_t b = 0; b < map->cell_count; ++b) {
            const LsMapCell& B = map->cells[b];
            if (b == a || B.kind == 256) continue;
            if (B.mx2 <= A.mx1 || A.mx2 <= B.mx1 || B.my2 <= A.my1 || A.my2 <= B.my1) continue;
            const uint16_t bb[4] = {B.mx1, B.my1, B.mx2, B.my2};
            int16_t in_b = 0, in_a = 0;
            ls_box_overlap(ab, bb, &in_b, &in_a);
            // Both conditions count: most of A lies in B, and A is the smaller of the two. If A
            // has 2000 pixels of which 1800 lie in a B of 20000, the shares are 900 and 90, and
            // A's places become B's. Only the grid changes; A keeps its span and kind, and with
            // several hosts the last one stands.
            if (in_b > in_a && in_b > 850) fu_fill_span(grid, map->cols, ls_map_span(A).v, b);
        }
    }
    return 0;
}

void fu_neighbour_hits(const int32_t* grid, const LsSubCellMap* map, int32_t cell, LsNeighbourHits* out) {
    using namespace fu_classify;
    *out = LsNeighbourHits{};
    const LsMapCell& c = map->cells[cell];
    // The neighbours are taken from the merge grid at the cell's first row and first column, the
    // same places that fu_neighbour_right and fu_neighbour_below look at, but without their mask
    // and union tests.
    const int32_t right = c.col_last + 1 < map->cols ? At(grid, map->cols, c.row_first, c.col_last + 1) : -1;
    const int32_t below = c.row_last + 1 < map->rows ? At(grid, map->cols, c.row_last + 1, c.col_first) : -1;
    for (int32_t k = 0; c.tree_cells && k < c.tree_cell_count; ++k) {
        const LogicalString* t = c.tree_cells[k];
        const LogicalNode* o = FirstOwner(t);
        if (!o || o->kind != 0) continue;
        ++out->items;
        for (int side = 0; side < 2; ++side) {
            const int32_t n = side == 0 ? right : below;
            if (n < 0 || n >= map->cell_count) continue;
            const LsMapCell& nb = map->cells[n];
            for (uint32_t q = 0; o->children && q < o->child_count; ++q) {
                const LogicalNode* child = o->children[q];
                if (!child) continue;
                // hits is indexed by node_id, so the identifier is checked against hit_count
                // first. A neighbour with text but no hit for the child is noted as other text,
                // which speaks against that direction.
                const bool hit = nb.hits && child->node_id >= 0 && child->node_id < map->hit_count &&
                                 nb.hits[child->node_id] != 0;
                int32_t& hits = side == 0 ? out->right_hits : out->below_hits;
                int32_t& other = side == 0 ? out->right_other : out->below_other;
                if (hit) ++hits;
                else if (nb.has_text) other = 1;
            }
        }
        // An item more than twice as high as wide, such as 50 by 20, is taken as vertical writing
        // when no data was seen for the cell. Setting the two fields this way lets the merge lean
        // to the right neighbour.
        if (t->box.y2 - t->box.y1 > 2 * (t->box.x2 - t->box.x1) && c.flags == 0) {
            out->below_other = 1;
            out->right_other = 0;
        }
    }
}

namespace fu_classify {

// A neighbour is worth merging when it holds data of the item's children and no item of its own.
// The span's corners are turned into sub-cell indexes for the first test.
bool Useful(const LsSubCellMap* map, int32_t a, int32_t ok, int32_t n) {
    if (!ok || n < 0) return false;
    const LsMapCell& m = map->cells[n];
    int32_t child = 0, item = 0;
    fu_child_data_in_span(&child, m.row_first * map->cols + m.col_first, m.row_last * map->cols + m.col_last, a, map);
    fu_item_in_span(&item, ls_map_span(m).v, map);
    return child && !item;
}

}  // namespace fu_classify

uint32_t fu_merge_item_cells(LsSubCellMap* map, LsMergeList* list) {
    using namespace fu_classify;
    if (!map || !list || !list->grid) return kLsMissing;
    int32_t* grid = list->grid;
    for (int32_t a = 0; a < map->cell_count; ++a) {
        LsMapCell& A = map->cells[a];
        // An earlier merge in this loop may have swallowed the cell, so its place in the grid is
        // checked again before it is used.
        if (A.kind != 2 || !fu_cell_in_grid(grid, map, a)) continue;
        int32_t r_ok = 0, r = -1, d_ok = 0, d = -1;
        // The mask 0x45 admits neighbours of kind 1, 4 or 64.
        fu_neighbour_right(map, &r_ok, &r, grid, a, 0x45);
        fu_neighbour_below(map, &d_ok, &d, grid, a, 0x45);
        int32_t target = -1;
        // The tests from here on run from weak to strong, and a later one overrides the target of
        // an earlier one: position of the data, recorded hits, shape of the cell, and last the
        // flags. Reordering them would change the result. Between equal claims below wins over
        // right.
        if (Useful(map, a, d_ok, d)) target = d;
        else if (Useful(map, a, r_ok, r)) target = r;
        LsNeighbourHits nh{};
        fu_neighbour_hits(grid, map, a, &nh);
        if (A.flags == 0 && nh.items > 0) {
            // With no data seen for the cell, a side is chosen when the other side holds foreign
            // text and it does not, or when it alone has hits. The ok value is still required, so
            // hits cannot force a merge that would cover a third cell.
            if (((nh.right_other && !nh.below_other) || (nh.right_hits == 0 && nh.below_hits > 0)) && d_ok) target = d;
            else if (((!nh.right_other && nh.below_other) || (nh.right_hits > 0 && nh.below_hits == 0)) && r_ok)
                target = r;
        }
        // A tall, narrow span favours the right side: one column over rows 3 to 4 gives 0 < 1 and
        // qualifies.
        if ((A.col_last - A.col_first) * 2 < A.row_last - A.row_first && A.flags == 0 && nh.items > 0 && r_ok)
            target = r;
        if ((A.flags & 4) && d_ok) target = d;
        else if ((A.flags & 2) && r_ok) target = r;
        if (target >= 0) {
            const LsMapCell& T = map->cells[target];
            const LsSpan sa = ls_map_span(A), st = ls_map_span(T);
            // The entry is appended before the span, the kind and the grid change, so running out
            // of memory leaves this cell unmerged, while cells merged earlier stay merged. The
            // entry keeps the span from before the join as well as the union.
            if (const uint32_t res = fu_merge_append(list, sa.v, st.v, a)) return res;
            LsSpan u;
            fu_span_union(u.v, sa.v, st.v);
            // The wider span must be stored, since later neighbour searches and the mark 4 step
            // below start from it.
            ls_set_map_span(A, u);
            if (A.mark & 2) A.kind = target == d ? 512 : ((T.flags & 0x20) ? 512 : 1024);
            else A.kind = 16;
            fu_fill_span(grid, map->cols, u.v, a);
        }
        if (A.mark & 4) {
            const LsSpan sa = ls_map_span(A);
            // The joined span becomes the union of all placed map cells that share A's document
            // cell. It is only recorded; the grid is filled with A's own span, so the other cells
            // stay in place.
            LsSpan u = sa;
            for (int32_t b = 0; b < map->cell_count; ++b)
                if (map->cells[b].doc_cell == A.doc_cell && map->cells[b].row_first >= 0)
                    fu_span_union(u.v, u.v, ls_map_span(map->cells[b]).v);
            if (const uint32_t res = fu_merge_append(list, sa.v, u.v, a)) return res;
            A.kind = 512;
            fu_fill_span(grid, map->cols, sa.v, a);
        }
    }
    return 0;
}

void fu_merge_pending(int32_t* grid, LsSubCellMap* map) {
    using namespace fu_classify;
    if (!grid || !map) return;
    using Finder = void (*)(const LsSubCellMap*, int32_t*, int32_t*, const int32_t*, int32_t, int32_t);
    const Finder finders[4] = {fu_neighbour_right, fu_neighbour_below, fu_neighbour_left, fu_neighbour_above};
    // A merge widens the item cell, which may bring it next to another cell of kind 128, so passes
    // repeat until one changes nothing. A merge hands the cell's places to its neighbour, which
    // keeps it from being merged over and over.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t w = 0; w < map->cell_count; ++w) {
            LsMapCell& W = map->cells[w];
            if (W.kind != 128 || !fu_cell_in_grid(grid, map, w)) continue;
            // Directions are tried as right, below, left, above, and the first neighbour of kind 2
            // takes the cell; the break keeps it from being given to a second one.
            for (const Finder f : finders) {
                int32_t ok = 0, n = -1;
                f(map, &ok, &n, grid, w, 2);
                if (!ok || n < 0) continue;
                LsMapCell& N = map->cells[n];
                LsSpan u;
                fu_span_union(u.v, ls_map_span(N).v, ls_map_span(W).v);
                ls_set_map_span(N, u);
                // Filling W's places is enough, since N's own already hold n and the neighbour
                // test made sure that the union contains nothing else.
                fu_fill_span(grid, map->cols, ls_map_span(W).v, n);
                changed = true;
                break;
            }
        }
    }
}

uint32_t fu_merge_append(LsMergeList* list, const int32_t* cell_span, const int32_t* joined_span, int32_t cell) {
    using namespace fu_classify;
    // Capacity doubles from 8 to 16 to 32, so long lists need few reallocations.
    if (list->count == list->capacity) {
        const int32_t grown = list->capacity ? list->capacity * 2 : 8;
        auto* e = static_cast<LsMergeEntry*>(OCR_REALLOC(list->entries, static_cast<size_t>(grown) * sizeof(LsMergeEntry)));
        // The result goes to a separate pointer first: when reallocation fails the old block is
        // still valid, and the list stays as it was.
        if (!e) return kLsNoMemory;
        list->entries = e;
        list->capacity = grown;
    }
    LsMergeEntry& e = list->entries[list->count++];
    std::memcpy(e.cell_span, cell_span, sizeof e.cell_span);
    std::memcpy(e.joined_span, joined_span, sizeof e.joined_span);
    e.cell = cell;
    return 0;
}
