/*
 * Groups page elements into text blocks, each a tree of a root, one area, cells and shared
 * elements. tb_extract_blocks takes elements in diagonal order, tests each as a character,
 * enlarges accepted seeds by repeated steps at a measured pitch, then seeds further blocks from
 * the resulting cells. Several blocks may hold the same element until tb_merge_by_sizes joins
 * blocks that meet and tb_resolve_overlaps cuts what still collides with obstacles or other
 * blocks. The element marks are state shared by search and growth: nonzero means available, so
 * they must be reset before each seed. Trees own their roots, areas and cells, while the elements
 * belong to the element list.
 */
#include "ocr/Ryouiki/TreeBlocks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "ocr/Ryouiki/CharMetrics.h"
#include "ocr/Ryouiki/TreeStages.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// Corners are inclusive, so a width is x2 - x1 + 1. Plain ints hold them here because differences
// and shifted windows can go below zero, which the 16-bit node fields cannot.
struct TreeBlocksBox {
    int x1, y1, x2, y2;
};

TreeBlocksBox tree_blocks_box_of(const LineGroup* g) { return {g->x1, g->y1, g->x2, g->y2}; }
TreeBlocksBox tree_blocks_unite(TreeBlocksBox a, TreeBlocksBox b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
// Sharing a single pixel row or column counts as meeting: ranges 5..10 and 10..20 meet, 5..10 and
// 11..20 do not.
bool tree_blocks_meets(TreeBlocksBox a, TreeBlocksBox b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
// Equal boxes count as inside, so neither of two identical cells gets cut by the other.
bool tree_blocks_inside(TreeBlocksBox in, TreeBlocksBox out) { return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2; }
// The narrowing to 16 bits wraps silently, so callers must pass coordinates from 0 to 65535.
void set_box(LineGroup* g, TreeBlocksBox b) {
    g->x1 = static_cast<uint16_t>(b.x1), g->y1 = static_cast<uint16_t>(b.y1);
    g->x2 = static_cast<uint16_t>(b.x2), g->y2 = static_cast<uint16_t>(b.y2);
}
// A null or empty obstacle list leaves any box clear.
bool clear_of(TreeBlocksBox b, const PtrList* obstacles) {
    for (int i = 0; obstacles && i < obstacles->count; ++i)
        if (tree_blocks_meets(b, tree_blocks_box_of(group_at(*obstacles, i)))) return false;
    return true;
}

// The area is by convention the root's first member; null when the root has no members.
LineGroup* area_of(const LineGroup* block) { return block->members.count ? group_at(block->members, 0) : nullptr; }
LineGroup* first_cell(const LineGroup* block) {
    const LineGroup* a = area_of(block);
    return a && a->members.count ? group_at(a->members, 0) : nullptr;
}
// Compares pointers, so a different node with equal contents is not found; same_node is the looser
// test by id and kind.
bool holds(const PtrList& l, const void* p) {
    for (int i = 0; i < l.count; ++i)
        if (l.items[i] == p) return true;
    return false;
}
// Also matches a node with its copy, since copy_node carries id and kind over.
bool same_node(const LineGroup* a, const LineGroup* b) { return a == b || (a->id == b->id && a->kind == b->kind); }

// Every level below the node has at most one child.
bool is_leaf_chain(const LineGroup* e) {
    // A node without members passes at once; one with a single child is followed down until the
    // members end.
    for (const LineGroup* n = e; n->members.count; n = group_at(n->members, 0))
        if (n->members.count != 1) return false;
    return true;
}

// The area's and root's boxes as the union of what they hold.
void refresh(LineGroup* block) {
    // The area comes first because the root's box is derived from it; the other order would leave
    // the root with stale bounds.
    if (LineGroup* a = area_of(block)) segnode_update_box(a);
    segnode_update_box(block);
}

// Adds the element to the cell and widens the cell's, area's and root's
// boxes by it.
int add_to_cell(LineGroup* block, LineGroup* cell, LineGroup* e) {
    if (ptrlist_push(&cell->members, e)) return 1;
    const TreeBlocksBox b = tree_blocks_box_of(e);
    LineGroup* area = area_of(block);
    // When the element is all the block holds, the old boxes describe nothing and are replaced
    // instead of united.
    const bool only = area->members.count == 1 && cell->members.count == 1;
    set_box(cell, cell->members.count == 1 ? b : tree_blocks_unite(tree_blocks_box_of(cell), b));
    set_box(area, only ? b : tree_blocks_unite(tree_blocks_box_of(area), b));
    set_box(block, only ? b : tree_blocks_unite(tree_blocks_box_of(block), b));
    return 0;
}

// A new cell of the block's area holding the element.
LineGroup* add_cell(LineGroup* block, LineGroup* e) {
    LineGroup* area = area_of(block);
    // The cell starts with the element's own box, so just the area and root need widening below.
    LineGroup* cell = group_create_box(kTreeCell, 1, 0, e->x1, e->y1, e->x2, e->y2);
    if (!cell) return nullptr;
    if (ptrlist_push(&area->members, cell)) {
        group_free(cell);
        return nullptr;
    }
    // On failure the cell is taken out of the area before it is freed, so the area never keeps a
    // dangling pointer.
    if (ptrlist_push(&cell->members, e)) {
        ptrlist_remove(&area->members, cell);
        group_free(cell);
        return nullptr;
    }
    const TreeBlocksBox b = tree_blocks_box_of(e);
    // An emptied area can carry the box 0,0,0,0, as tb_rebuild_by_text_ocr sets it; a union with
    // that would stretch the block to the page origin.
    const bool only = area->members.count == 1;
    set_box(area, only ? b : tree_blocks_unite(tree_blocks_box_of(area), b));
    set_box(block, only ? b : tree_blocks_unite(tree_blocks_box_of(block), b));
    return cell;
}

// A root with an empty area; null when memory runs out.
LineGroup* new_block() {
    LineGroup* root = group_create(kTreeBlock, 1, 0);
    LineGroup* area = group_create(kTreeLine, 1, 0);
    if (!root || !area || ptrlist_push(&root->members, area)) {
        group_free(root);
        group_free(area);
        return nullptr;
    }
    return root;
}

// Replaces the list's contents by the vector's (0, or 1 out of memory with
// the list unchanged).
int assign(PtrList* list, const std::vector<LineGroup*>& v) {
    // Just the pointer array is exchanged. Nodes that drop out of the list are not freed, so the
    // caller must have placed or released them. An empty vector gives a null array and count 0.
    // The count field has 16 bits, which limits the vector to 65535 entries.
    void** items = nullptr;
    if (!v.empty()) {
        items = static_cast<void**>(OCR_CALLOC(v.size(), sizeof(void*)));
        if (!items) return 1;
        std::copy(v.begin(), v.end(), items);
    }
    OCR_FREE(list->items);
    list->items = items;
    list->count = static_cast<uint16_t>(v.size());
    return 0;
}

// A snapshot, so callers can reorder, shrink or replace the list while they walk the nodes.
std::vector<LineGroup*> nodes_of(const PtrList& l) {
    std::vector<LineGroup*> v;
    v.reserve(l.count);
    for (int i = 0; i < l.count; ++i) v.push_back(group_at(l, i));
    return v;
}

// A nonzero mark makes an element available to seg_find_nearest and grow_direction; zero means
// taken or already looked at.
void mark_all(const PtrList* elements, uint16_t value) {
    for (int i = 0; i < elements->count; ++i) group_at(*elements, i)->mark = value;
}

// Copies roots, areas and cells recursively but shares the elements, so a copied tree still refers
// to the nodes of the element list. Null when memory runs out, with the partial copy released.
LineGroup* copy_node(const LineGroup* n) {
    auto* c = static_cast<LineGroup*>(OCR_CALLOC(1, sizeof(LineGroup)));
    if (!c) return nullptr;
    *c = *n;
    // The struct assignment has copied the source's list pointers; they are cleared before
    // anything is pushed, or both trees would own the same arrays.
    c->members = PtrList{};
    c->touching = PtrList{};
    c->owners = PtrList{};
    for (int i = 0; i < n->members.count; ++i) {
        LineGroup* child = group_at(n->members, i);
        LineGroup* cc = child->kind == kTreeElement ? child : copy_node(child);
        if (!cc || ptrlist_push(&c->members, cc)) {
            // A child that could not be attached is freed here only if it is a copy; a shared
            // element must survive.
            if (cc && cc != child) seg_free_node_tree(cc, kTreeElement);
            seg_free_node_tree(c, kTreeElement);
            return nullptr;
        }
    }
    return c;
}

// ---- growth -------------------------------------------------------------

int cx(const LineGroup* g) { return g->x1 + (g->x2 - g->x1 + 1) / 2; }
int cy(const LineGroup* g) { return g->y1 + (g->y2 - g->y1 + 1) / 2; }

// Extends the block from cell q in one direction: 0 up, 1 down, 2 right, 3 left. A window of q's
// size steps along, and whatever fits it becomes a new cell. The first step is placed by the
// nearest element and yields the pitch; later steps, and later calls given the same pitch
// variable, move by that pitch. Returns 0 when growth ends and 1 when memory runs out.
int grow_direction(LineGroup* block, LineGroup* q, int dir, int& pitch, PtrList* elements, const PtrList* obstacles,
                   const TreeExtractParams& p) {
    const bool horizontal = dir == 2 || dir == 3;
    const int w = q->x2 - q->x1 + 1, h = q->y2 - q->y1 + 1;
    int wx1 = q->x1, wy1 = q->y1, wx2 = q->x2, wy2 = q->y2;
    // Across the direction of travel an element must fit wholly into the tolerated window; along
    // it just the far edge is tested, so the element may begin before the window. With a window of
    // 100..119 and a tolerance of 0.1, tw is 2 and the limits are 98 and 121.
    auto accepts = [&](const LineGroup* e) {
        const int tw = static_cast<int>(p.grow_tolerance * (wx2 - wx1 + 1));
        const int th = static_cast<int>(p.grow_tolerance * (wy2 - wy1 + 1));
        const int X1 = std::max(0, wx1 - tw), X2 = wx2 + tw, Y1 = std::max(0, wy1 - th), Y2 = wy2 + th;
        if (horizontal) {
            const int far = dir == 2 ? e->x2 : e->x1;
            return e->y1 >= Y1 && e->y2 <= Y2 && far >= X1 && far <= X2;
        }
        const int far = dir == 1 ? e->y2 : e->y1;
        return e->x1 >= X1 && e->x2 <= X2 && far >= Y1 && far <= Y2;
    };
    // Each round that goes on clears at least one mark, so the loop ends once no marked element is
    // left in this direction.
    for (;;) {
        // The search starts from q, not from the moved window; elements of earlier steps are
        // passed over because their marks are cleared.
        LineGroup* e = seg_find_nearest(q, elements, dir);
        if (!e || !is_leaf_chain(e)) return 0;
        if (pitch > 0) {
            switch (dir) {
                case 2:
                    wx1 += pitch, wx2 += pitch;
                    break;
                case 3:
                    // Clamping at 0 keeps the window on the page; at the edge both ends can be
                    // pinned, which narrows the window.
                    wx1 = std::max(0, wx1 - pitch), wx2 = std::max(0, wx2 - pitch);
                    break;
                case 1:
                    wy1 += pitch, wy2 += pitch;
                    break;
                default:
                    wy1 = std::max(0, wy1 - pitch), wy2 = std::max(0, wy2 - pitch);
                    break;
            }
        } else {
            // Counts the free pixels between window and element: a window ending at 119 and an
            // element starting at 125 leave 5.
            int t = 0;
            switch (dir) {
                case 2:
                    t = e->x1 - wx2 - 1;
                    break;
                case 3:
                    t = wx1 - e->x2 - 1;
                    break;
                case 1:
                    t = e->y1 - wy2 - 1;
                    break;
                default:
                    t = wy1 - e->y2 - 1;
                    break;
            }
            // An overlap wraps round to a huge gap and stops the growth.
            const unsigned gap = static_cast<uint16_t>(t);
            // The allowed gap is a multiple of q's size, not of the window's or the element's.
            // With a factor of 0.5 and a width of 20, a gap of 10 passes and 11 stops the growth;
            // an overlap of 3 pixels becomes 65533 and stops it too.
            if (horizontal ? p.grow_gap_x * w < gap : p.grow_gap_y * h < gap) return 0;
            switch (dir) {
                case 2:
                    // The window keeps q's size and is laid against the element's near edge: an
                    // element at 125 with width 20 gives 125..144.
                    wx1 = e->x1, wx2 = e->x1 + w - 1;
                    break;
                case 3:
                    wx1 = std::max(0, e->x2 - w + 1), wx2 = e->x2;
                    break;
                case 1:
                    wy1 = e->y1, wy2 = e->y1 + h - 1;
                    break;
                default:
                    wy1 = std::max(0, e->y2 - h + 1), wy2 = e->y2;
                    break;
            }
        }
        if (!accepts(e)) return 0;
        LineGroup* area = area_of(block);
        LineGroup* target = nullptr;
        // The whole block box is tested, not just the element, because the enlarged rectangle may
        // swallow an obstacle lying between its cells. If it would, no cell is made and the last
        // existing cell becomes the target for the smaller elements below.
        if (clear_of(tree_blocks_unite(tree_blocks_box_of(block), tree_blocks_box_of(e)), obstacles)) {
            target = add_cell(block, e);
            if (!target) return 1;
        } else {
            target = group_at(area->members, area->members.count - 1);
        }
        // Cleared even when an obstacle kept the element out, or the next search would return the
        // same one again.
        e->mark = 0;
        // Collects the remaining parts of the same character, such as separate strokes, as long as
        // they fit the window. Each is tested against the obstacles with the block box as it has
        // grown so far.
        for (int i = 0; i < elements->count; ++i) {
            LineGroup* o = group_at(*elements, i);
            if (!o->mark || !accepts(o)) continue;
            if (clear_of(tree_blocks_unite(tree_blocks_box_of(block), tree_blocks_box_of(o)), obstacles) && add_to_cell(block, target, o)) return 1;
            o->mark = 0;
        }
        // Measured after the step's elements have joined, because they can shift the cell's
        // centre. Centres at 110 and 135 give a pitch of 25. If no cell was added and q is still
        // the last one, the pitch stays 0 and the next round measures a gap again.
        if (pitch <= 0) {
            const LineGroup* last = group_at(area->members, area->members.count - 1);
            switch (dir) {
                case 2:
                    pitch = cx(last) - cx(q);
                    break;
                case 3:
                    pitch = cx(q) - cx(last);
                    break;
                case 1:
                    pitch = cy(last) - cy(q);
                    break;
                default:
                    pitch = cy(q) - cy(last);
                    break;
            }
        }
    }
}

// ---- merging by sizes -----------------------------------------------------

// The opener of the most populated class of the values (a value joins the
// first class whose opener m has m(1 - t) <= v <= m(1 + t)).
int tree_blocks_dominant(const std::vector<int>& values, double t) {
    // Classes keep their opener as reference and are not averaged, so the order of the values
    // matters. For 20, 22, 30, 21 with t = 0.2 the opener 20 covers 16 to 24 and collects three
    // values, while 30 stands alone; the result is 20. On a tie the earlier class wins, and no
    // values give 0.
    std::vector<std::pair<int, int>> classes;
    for (int v : values) {
        bool placed = false;
        for (auto& c : classes)
            if (c.first * (1 - t) <= v && v <= c.first * (1 + t)) {
                ++c.second;
                placed = true;
                break;
            }
        if (!placed) classes.emplace_back(v, 1);
    }
    int best = 0, n = 0;
    for (const auto& c : classes)
        if (c.second > n) best = c.first, n = c.second;
    return best;
}

// Moves the parts of the cell lying beyond each edge of the box into new
// cells of the area (a part that would empty the cell stays). Whether
// anything moved; -1 out of memory.
int cut_node_by_box(LineGroup* area, LineGroup* cell, TreeBlocksBox b) {
    // The edges are taken as left, right, top, bottom, each working on what the previous one left
    // in the cell. With a box of x 50..90, an element at 10..40 goes into one new cell, one at
    // 95..110 into another, and one at 45..60 stays. New cells go to the end of the area, so the
    // indices held by settle_cells remain valid and its loops reach them later.
    int moved = 0;
    for (int edge = 0; edge < 4; ++edge) {
        std::vector<LineGroup*> out, keep;
        for (int i = 0; i < cell->members.count; ++i) {
            LineGroup* e = group_at(cell->members, i);
            const bool beyond = edge == 0   ? e->x2 < b.x1
                                : edge == 1 ? e->x1 > b.x2
                                : edge == 2 ? e->y2 < b.y1
                                            : e->y1 > b.y2;
            (beyond ? out : keep).push_back(e);
        }
        if (out.empty() || keep.empty()) continue;
        LineGroup* part = group_create(kTreeCell, 1, 0);
        if (!part || assign(&part->members, out) || ptrlist_push(&area->members, part)) {
            group_free(part);
            return -1;
        }
        // The cell gives the elements up only after the new cell holding them is in the area.
        if (assign(&cell->members, keep)) return -1;
        segnode_update_box(part);
        segnode_update_box(cell);
        moved = 1;
    }
    return moved;
}

// Adds from's elements to into (no duplicates), removes from from the
// area and frees it.
int merge_cell(LineGroup* area, LineGroup* from, LineGroup* into) {
    // The two cells must be different nodes. On success `from` is gone and later indices in the
    // area have shifted, so callers have to read their cells again.
    for (int i = 0; i < from->members.count; ++i) {
        void* e = from->members.items[i];
        if (!holds(into->members, e) && ptrlist_push(&into->members, e)) return 1;
    }
    segnode_update_box(into);
    if (ptrlist_remove(&area->members, from)) return 1;
    group_free(from);
    return 0;
}

// Evens out the cells of a merged block in two phases: cells of unusual size are broken into
// single-element cells, then overlapping cells are united until none meet. Returns 0, 1 when
// memory runs out, or kTreeStageUnfinished when the pass budget is spent.
int settle_cells(LineGroup* block, double t) {
    LineGroup* area = area_of(block);
    std::vector<int> ws, hs;
    for (int i = 0; i < area->members.count; ++i) {
        const LineGroup* c = group_at(area->members, i);
        ws.push_back(c->x2 - c->x1 + 1);
        hs.push_back(c->y2 - c->y1 + 1);
    }
    // Width and height are voted on separately, so W x H need not be the size of an existing cell.
    const int W = tree_blocks_dominant(ws, t), H = tree_blocks_dominant(hs, t);
    // Cells far from the tree_blocks_dominant size are broken into their elements.
    std::vector<LineGroup*> cells = nodes_of(area->members), out;
    for (LineGroup* c : cells) {
        const int w = c->x2 - c->x1 + 1, h = c->y2 - c->y1 + 1;
        // Both sides must lie within the tolerance: with t = 0.2 and W = H = 30, a cell of 36 x 24
        // stays while one of 37 x 30 is broken up.
        if (w >= (1 - t) * W && w <= (1 + t) * W && h >= (1 - t) * H && h <= (1 + t) * H) {
            out.push_back(c);
            continue;
        }
        for (int k = 0; k < c->members.count; ++k) {
            LineGroup* e = group_at(c->members, k);
            // An element that another remaining cell also holds is not given a cell of its own,
            // which would duplicate it.
            bool elsewhere = false;
            for (LineGroup* o : cells)
                if (o && o != c && holds(o->members, e)) elsewhere = true;
            if (elsewhere) continue;
            LineGroup* own = group_create_box(kTreeCell, 1, 0, e->x1, e->y1, e->x2, e->y2);
            if (!own || ptrlist_push(&own->members, e)) {
                group_free(own);
                assign(&area->members, out);
                return 1;
            }
            out.push_back(own);
        }
        // The freed cell is blanked in the snapshot so later checks neither read it nor count it
        // as a holder. An element shared by two broken cells is thus given out by the second one.
        for (auto& x : cells)
            if (x == c) x = nullptr;
        group_free(c);
    }
    if (assign(&area->members, out)) return 1;
    // Sum of the width and height differences from the common size: a cell of 26 x 18 against 20 x
    // 20 gives 6 + 2 = 8.
    auto dev = [W, H](const LineGroup* c) { return std::abs(c->x1 + W - c->x2 - 1) + std::abs(c->y1 + H - c->y2 - 1); };
    // Overlapping cells: the one nearer the tree_blocks_dominant size absorbs the other.
    TreePassBudget budget(16L * area->members.count * area->members.count + 1000);
    int i = 0;
    while (i < area->members.count) {
        if (!budget.take()) {
            // The boxes are brought up to date even here, because the caller keeps the block
            // although cells may still overlap.
            refresh(block);
            return kTreeStageUnfinished;
        }
        bool again = false;
        for (int j = i + 1; j < area->members.count; ++j) {
            LineGroup* ci = group_at(area->members, i);
            LineGroup* cj = group_at(area->members, j);
            if (!tree_blocks_meets(tree_blocks_box_of(ci), tree_blocks_box_of(cj))) continue;
            // The later cell wins only when strictly nearer to the common size. What sticks out of
            // it is first cut from the earlier cell, so that the merge does not inflate the better
            // box.
            if (dev(cj) < dev(ci)) {
                if (!tree_blocks_inside(tree_blocks_box_of(ci), tree_blocks_box_of(cj)) && cut_node_by_box(area, ci, tree_blocks_box_of(cj)) < 0) return 1;
                if (merge_cell(area, ci, cj)) return 1;
                // Slot i no longer holds the merged cell, so the scan starts over at the same
                // index instead of advancing.
                again = true;
                break;
            }
            int changed = 0;
            if (!tree_blocks_inside(tree_blocks_box_of(cj), tree_blocks_box_of(ci))) {
                changed = cut_node_by_box(area, cj, tree_blocks_box_of(ci));
                if (changed < 0) return 1;
                // Nothing could be separated from the later cell, because its elements straddle
                // the box or all lie beyond one edge. The earlier cell is then merged into it,
                // although it was not the farther one from the common size.
                if (!changed) {
                    if (merge_cell(area, ci, cj)) return 1;
                    again = true;
                    break;
                }
            }
            if (merge_cell(area, cj, ci)) return 1;
            j = i;  // examine i again against all later cells
        }
        if (!again) ++i;
    }
    refresh(block);
    return 0;
}

// Cuts the block where its cells, taken by y1, would reach the box; the
// rest becomes a new block appended to the list.
int cut_at_box(PtrList* blocks, LineGroup* block, TreeBlocksBox b) {
    // Fewer than two cells cannot be divided, so such a block is left as it is even if it still
    // meets the box.
    LineGroup* area = area_of(block);
    if (!area || area->members.count < 2) return 0;
    std::vector<LineGroup*> cells = nodes_of(area->members);
    std::stable_sort(cells.begin(), cells.end(), [](const LineGroup* a, const LineGroup* c) { return a->y1 < c->y1; });
    // The first cell stays without being tested, so neither part can end up empty. For cells
    // starting at y 10, 40 and 70 and a box at y 75..90 in the same columns, a third cell reaching
    // 89 would touch it: two cells stay and the third moves.
    size_t n = 1;
    TreeBlocksBox u = tree_blocks_box_of(cells[0]);
    while (n < cells.size() && !tree_blocks_meets(tree_blocks_unite(u, tree_blocks_box_of(cells[n])), b)) u = tree_blocks_unite(u, tree_blocks_box_of(cells[n++]));
    if (n == cells.size()) {
        // No cut is needed, but the cells are still stored in their y1 order.
        return assign(&area->members, cells);
    }
    LineGroup* rest = new_block();
    if (!rest) return 1;
    // Until the block lets go of them the cells are the block's: a failure
    // frees the new block's nodes only.
    const auto drop_rest = [rest] {
        group_free(area_of(rest));
        group_free(rest);
        return 1;
    };
    if (assign(&area_of(rest)->members, std::vector<LineGroup*>(cells.begin() + static_cast<long>(n), cells.end())))
        return drop_rest();
    if (ptrlist_push(blocks, rest)) return drop_rest();
    // For a moment both blocks list the moved cells; this call ends that, and if it fails the new
    // block is withdrawn and the old one is intact.
    if (assign(&area->members, std::vector<LineGroup*>(cells.begin(), cells.begin() + static_cast<long>(n)))) {
        ptrlist_remove(blocks, rest);
        return drop_rest();
    }
    // Both parts keep the pitches measured for the whole block.
    rest->stat_x = block->stat_x, rest->stat_y = block->stat_y;
    refresh(rest);
    refresh(block);
    return 0;
}

}  // namespace

LineGroup* tb_make_from_node(LineGroup* element) {
    LineGroup* root = new_block();
    if (!root) return nullptr;
    LineGroup* area = area_of(root);
    LineGroup* cell = group_create(kTreeCell, 1, 0);
    // The cell enters the area last, so on any failure it is not yet reachable from the root and
    // the two releases below do not overlap.
    if (!cell || ptrlist_push(&cell->members, element) || ptrlist_push(&area->members, cell)) {
        group_free(cell);
        tb_free_block(root);
        return nullptr;
    }
    // With a single element every level has the same bounds, so they are copied instead of being
    // recomputed.
    group_copy_rects(element, cell);
    group_copy_rects(element, area);
    group_copy_rects(element, root);
    return root;
}

// Makes a second cell node over the same elements. The source cell stays in its own block, so
// until the merge stage both blocks hold these elements.
LineGroup* tb_make_from_cell(const LineGroup* cell) {
    LineGroup* root = new_block();
    if (!root) return nullptr;
    LineGroup* area = area_of(root);
    LineGroup* c = group_create(kTreeCell, 1, 0);
    if (!c || ptrlist_copy(&cell->members, &c->members) || ptrlist_push(&area->members, c)) {
        group_free(c);
        tb_free_block(root);
        return nullptr;
    }
    group_copy_rects(cell, c);
    group_copy_rects(cell, area);
    group_copy_rects(cell, root);
    return root;
}

LineGroup* tb_copy_tree(const LineGroup* block) { return copy_node(block); }

// The release stops at the elements, which the element list and other trees still use.
void tb_free_block(LineGroup* block) { seg_free_node_tree(block, kTreeElement); }

// Looks at marked elements only. One that meets the node is returned at once, whatever the
// direction; otherwise the smallest distance wins, and on a tie the earlier list entry. Directions
// 0 to 3 are up, down, right and left and demand an overlap on the other axis. Direction 5 takes
// the sum of the centre distances, and any other value finds overlaps only. Null when nothing
// qualifies.
LineGroup* seg_find_nearest(const LineGroup* node, const PtrList* list, int direction) {
    const TreeBlocksBox n = tree_blocks_box_of(node);
    LineGroup* best = nullptr;
    long best_d = LONG_MAX;
    for (int i = 0; i < list->count; ++i) {
        LineGroup* e = group_at(*list, i);
        if (!e->mark) continue;
        const TreeBlocksBox b = tree_blocks_box_of(e);
        if (tree_blocks_meets(n, b)) return e;
        // Stays negative for elements out of line with the node or on its other side, which the
        // test below rejects. A node ending at 20 and an element starting at 26 give 5; direct
        // neighbours give 0.
        long d = -1;
        const bool xo = b.x1 <= n.x2 && n.x1 <= b.x2, yo = b.y1 <= n.y2 && n.y1 <= b.y2;
        switch (direction) {
            case 0:
                d = xo ? n.y1 - b.y2 - 1 : -1;
                break;
            case 1:
                d = xo ? b.y1 - n.y2 - 1 : -1;
                break;
            case 2:
                d = yo ? b.x1 - n.x2 - 1 : -1;
                break;
            case 3:
                d = yo ? n.x1 - b.x2 - 1 : -1;
                break;
            case 5:
                d = std::abs(cx(e) - cx(node)) + std::abs(cy(e) - cy(node));
                break;
            default:
                break;
        }
        if (d >= 0 && d < best_d) best = e, best_d = d;
    }
    return best;
}

// Recognises the seed alone and then with one more nearby element at a time, in at most ten
// trials, and keeps the combination with the smallest distance. If that passes char_metric_test,
// its elements are added to the seed. On success the marks are ready for tb_grow: the seed's
// elements are cleared and unused ones are set.
int tb_seed_by_recognition(LineGroup* seed, PtrList* elements, const PtrList* obstacles, const TreeImage& image,
                           uint16_t* code, uint16_t* distance) {
    *code = 0;
    *distance = 0xFFFF;
    LineGroup* own = group_at(first_cell(seed)->members, 0);
    struct Trial {
        LineGroup* tree = nullptr;
        OcrCandidate c[10] = {};
    };
    std::vector<Trial> trials(10);
    // The trials enlarge a copy, so the seed stays a single element until the best combination is
    // known.
    LineGroup* work = tb_copy_tree(seed);
    if (!work) return 1;
    mark_all(elements, 1);
    own->mark = 0;
    int rc = 0, best = -1, n = 0;
    unsigned best_d = 0xFFFF;
    for (int i = 0; i < 10; ++i) {
        const int r = ocr_node_char(image, work, trials[i].c);
        if (r && r != 8) {
            rc = r;
            break;
        }
        // Result 8 does not end the trials; the attempt just gets the worst possible distance and
        // loses to any better one.
        if (r == 8) trials[i].c[0] = {0, 0xFFFF};
        // The working tree keeps growing, so each trial needs its own snapshot for the winner to
        // be rebuilt from.
        trials[i].tree = tb_copy_tree(work);
        if (!trials[i].tree) {
            rc = 1;
            break;
        }
        n = i + 1;
        // The strict comparison favours the earlier trial on equal distances, and so the
        // combination with fewer elements.
        if (best < 0 || trials[i].c[0].distance < best_d) best = i, best_d = trials[i].c[0].distance;
        if (i == 9) break;
        // Distances are taken from the unchanged seed, so elements join in order of closeness to
        // it and not to the growing tree.
        LineGroup* e = seg_find_nearest(seed, elements, 5);
        if (!e || !is_leaf_chain(e)) break;
        if (clear_of(tree_blocks_unite(tree_blocks_box_of(work), tree_blocks_box_of(e)), obstacles) && add_to_cell(work, first_cell(work), e)) {
            rc = 1;
            break;
        }
        // An element kept out by an obstacle also loses its mark, so the next round looks further
        // out.
        e->mark = 0;
    }
    // The trials cleared marks of elements that may not be in the best combination; those must
    // become available to growth again.
    mark_all(elements, 1);
    own->mark = 0;
    if (rc == 0 && best >= 0) {
        *code = trials[best].c[0].code;
        *distance = trials[best].c[0].distance;
        if (char_metric_test(*code, *distance) == 1) {
            const LineGroup* cell = first_cell(trials[best].tree);
            LineGroup* target = first_cell(seed);
            for (int k = 0; k < cell->members.count && rc == 0; ++k) {
                const LineGroup* want = group_at(cell->members, k);
                if (holds(target->members, want)) continue;
                for (int m = 0; m < elements->count; ++m) {
                    LineGroup* e = group_at(*elements, m);
                    if (!same_node(e, want)) continue;
                    // Tested again because the seed's box now grows by the winning elements alone.
                    if (clear_of(tree_blocks_unite(tree_blocks_box_of(seed), tree_blocks_box_of(e)), obstacles)) rc = add_to_cell(seed, target, e);
                    e->mark = 0;
                    break;
                }
            }
        }
    }
    for (Trial& t : trials) tb_free_block(t.tree);
    tb_free_block(work);
    (void)n;
    return rc;
}

// Replaces the seed's cell by one new element and cell per character that the region recognition
// finds. Old elements leave both lists and the new ones enter them. If no usable box comes back,
// the seed is restored and 0 is returned, with code 0 and distance 0xFFFF telling the caller that
// nothing was accepted.
int tb_rebuild_by_text_ocr(LineGroup* seed, PtrList* elements, PtrList* pending, const PtrList* obstacles,
                           const TreeImage& image, const TreeExtractParams& params, uint16_t* code,
                           uint16_t* distance) {
    *code = 0;
    *distance = 0xFFFF;
    OcrCharResult* chars = nullptr;
    uint32_t count = 0;
    const int r = ocr_region_text(image, seed, &chars, &count);
    if (r == 8) return 0;
    if (r) return r;
    LineGroup* area = area_of(seed);
    LineGroup* old = group_at(area->members, 0);
    const TreeBlocksBox old_root = tree_blocks_box_of(seed), old_area = tree_blocks_box_of(area);
    std::vector<LineGroup*> made;
    made.reserve(count);
    OCR_FREE(area->members.items);  // the old cell is held aside
    area->members = PtrList{};
    set_box(area, {0, 0, 0, 0});
    set_box(seed, {0, 0, 0, 0});
    const bool full = image.full_pixels && image.scale > 0;
    // The origin packs x into the low and y into the high 16 bits, and x is rounded down to a
    // multiple of 8: 0x00640015 holds x = 21 and y = 100 and gives ox = 16, oy = 100.
    const int ox = static_cast<int>(image.origin & 0xFFFF) & ~7, oy = static_cast<int>(image.origin >> 16);
    int rc = 0;
    for (uint32_t i = 0; i < count && rc == 0; ++i) {
        const OcrCharResult& c = chars[i];
        if (c.candidates[0].code == kOcrCodeEnd) continue;
        int x1 = c.box.x1, y1 = c.box.y1, x2 = c.box.x2, y2 = c.box.y2;
        if (full) {
            // Maps from full-size pixels to this image, dividing before the origin is taken off:
            // 400 at scale 4 with ox = 16 becomes 100 - 16 = 84.
            x1 = x1 / image.scale - ox, x2 = x2 / image.scale - ox;
            y1 = y1 / image.scale - oy, y2 = y2 / image.scale - oy;
        }
        // Drops boxes that start off the page, are inverted, or are just one pixel wide or high.
        if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || y1 == y2 || x1 == x2) continue;
        // Both sides must be small for a box to be dropped, so a thin but long stroke is kept.
        if (x2 - x1 + 1 <= params.min_side && y2 - y1 + 1 <= params.min_side) continue;
        const TreeBlocksBox b{x1, y1, x2, y2};
        // While the area is empty the seed's box is a zeroed placeholder, so the new box is tested
        // alone.
        if (!clear_of(area->members.count ? tree_blocks_unite(tree_blocks_box_of(seed), b) : b, obstacles)) continue;
        LineGroup* e = group_create_box(kTreeElement, 1, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                        static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
        if (!e) {
            rc = 1;
            break;
        }
        // Recorded before the cell is made, so that the restore step also finds an element whose
        // cell could not be created.
        made.push_back(e);
        if (!add_cell(seed, e)) {
            rc = 1;
            break;
        }
        // Each passing character overwrites the previous one, so the last one in reading order of
        // the results is reported.
        if (char_metric_test(c.candidates[0].code, c.candidates[0].distance) == 1)
            *code = c.candidates[0].code, *distance = c.candidates[0].distance;
    }
    OCR_FREE(chars);
    // Releases the new cells and elements, then puts the old cell and both saved boxes back.
    auto restore = [&] {
        for (int i = 0; i < area->members.count; ++i) group_free(group_at(area->members, i));
        for (LineGroup* e : made) group_free(e);
        OCR_FREE(area->members.items);
        area->members = PtrList{};
        set_box(area, old_area);
        set_box(seed, old_root);
        return ptrlist_push(&area->members, old);
    };
    if (rc || area->members.count == 0) {
        *code = 0, *distance = 0xFFFF;
        if (restore()) {
            // The old cell could not be attached again and hangs in no tree, so it has to be
            // released here; its elements stay in the lists.
            seg_free_node_tree(old, kTreeElement);
            return 1;
        }
        return rc;
    }
    // Both lists must forget the old elements before the old cell's tree is released further down,
    // or they would keep dangling pointers.
    for (int i = 0; i < old->members.count && rc == 0; ++i) {
        rc = ptrlist_remove(elements, old->members.items[i]);
        if (rc == 0) rc = ptrlist_remove(pending, old->members.items[i]);
    }
    for (size_t i = 0; i < made.size() && rc == 0; ++i) {
        // The new elements already sit in the seed's cells, so growth must not collect them a
        // second time.
        made[i]->mark = 0;
        rc = ptrlist_push(elements, made[i]);
        if (rc == 0) rc = ptrlist_push(pending, made[i]);
    }
    if (rc) {
        // The new nodes now belong to the seed's cells and the lists.
        return 1;
    }
    seg_free_node_tree(old, 0);
    return 0;
}

// Grows the block into a row, column or grid, trying the nearer side of each axis first. Expects
// cleared marks on the block's own elements. Returns 0, or 1 when memory runs out.
int tb_grow(LineGroup* block, PtrList* elements, const PtrList* obstacles, const TreeExtractParams& params) {
    const TreeBlocksBox b = tree_blocks_box_of(block);
    int right = INT_MAX, left = INT_MAX, up = INT_MAX, down = INT_MAX;
    bool any = false;
    for (int i = 0; i < elements->count; ++i) {
        const LineGroup* e = group_at(*elements, i);
        if (!e->mark || tree_blocks_meets(b, tree_blocks_box_of(e))) continue;
        any = true;
        if (e->y1 <= b.y2 && b.y1 <= e->y2) {
            // The difference must be at least 2, which means one free pixel; g - 1 is the free
            // space. A block ending at 20 and an element at 26 give 5.
            if (const int g = e->x1 - b.x2; g >= 2) right = std::min(right, g - 1);
            if (const int g = b.x1 - e->x2; g >= 2) left = std::min(left, g - 1);
        }
        if (e->x1 <= b.x2 && b.x1 <= e->x2) {
            if (const int g = b.y1 - e->y2; g >= 2) up = std::min(up, g - 1);
            if (const int g = e->y1 - b.y2; g >= 2) down = std::min(down, g - 1);
        }
    }
    // Horizontal directions always come before vertical ones; the measured gaps only swap the two
    // sides within an axis. On equal gaps right precedes left and down precedes up.
    int order[4] = {2, 3, 1, 0};
    if (any) {
        if (left < right) order[0] = 3, order[1] = 2;
        if (up < down) order[2] = 0, order[3] = 1;
    }
    int pitch_h = 0, pitch_v = 0;
    LineGroup* area = area_of(block);
    // The count is read afresh, so cells added by growth are grown from in turn: a row found from
    // the first cell can then extend downwards from each of its cells.
    for (int c = 0; c < area->members.count; ++c)
        for (int d : order) {
            LineGroup* q = group_at(area->members, c);
            // One pitch per axis is shared by all cells, so the first measured step sets the
            // spacing for the rest of the block.
            int& pitch = d == 2 || d == 3 ? pitch_h : pitch_v;
            if (int rc = grow_direction(block, q, d, pitch, elements, obstacles, params)) return rc;
        }
    // A lone cell has no spacing; 0 tells later stages to leave it out of the pitch comparison.
    const bool several = area->members.count >= 2;
    block->stat_x = static_cast<uint16_t>(several ? std::max(pitch_h, 0) : 0);
    block->stat_y = static_cast<uint16_t>(several ? std::max(pitch_v, 0) : 0);
    return 0;
}

// Moves the cells on one side of position a into a new block, along y for axis 1 and along x
// otherwise. Rules 1 and 2 move what lies before a, other rules what lies after it. A straddling
// cell cancels the cut with nothing changed and 0 returned. For a = 100 and rule 1, a cell at
// 60..99 leaves, one at 100..130 stays, and one at 95..110 cancels.
int tb_split_at(PtrList* blocks, LineGroup* block, int a, int axis, int side_rule) {
    const bool before_rule = side_rule == 1 || side_rule == 2;
    // Per line of the block, the cells that leave and those that stay.
    std::vector<std::vector<LineGroup*>> go(block->members.count), stay(block->members.count);
    size_t gone = 0, kept = 0;
    for (int l = 0; l < block->members.count; ++l) {
        const LineGroup* line = group_at(block->members, l);
        for (int i = 0; i < line->members.count; ++i) {
            LineGroup* c = group_at(line->members, i);
            const int lo = axis == 1 ? c->y1 : c->x1, hi = axis == 1 ? c->y2 : c->x2;
            if (before_rule ? hi < a : lo > a)
                go[l].push_back(c), ++gone;
            else if (before_rule ? lo >= a : hi <= a)
                stay[l].push_back(c), ++kept;
            else
                return 0;
        }
    }
    // With nothing on one side a cut would produce an empty block.
    if (!gone || !kept) return 0;
    LineGroup* part = group_create(kTreeBlock, 1, block->dir);
    if (!part) return 1;
    std::vector<LineGroup*> new_lines, keep_lines;
    // The cells still belong to the old block at this stage, so only the new line and block nodes
    // are released.
    auto undo = [&] {
        for (LineGroup* n : new_lines) group_free(n);
        group_free(part);
        return 1;
    };
    for (int l = 0; l < block->members.count; ++l) {
        LineGroup* line = group_at(block->members, l);
        if (go[l].empty()) continue;
        LineGroup* n = group_create(kTreeLine, 1, line->dir);
        if (!n) return undo();
        new_lines.push_back(n);
        if (assign(&n->members, go[l])) return undo();
    }
    if (assign(&part->members, new_lines)) return undo();
    if (ptrlist_push(blocks, part)) {
        OCR_FREE(part->members.items);
        part->members = PtrList{};
        return undo();
    }
    // Nothing can fail from here on: the arrays are made first.
    std::vector<void**> arrays(block->members.count, nullptr);
    for (int l = 0; l < block->members.count; ++l)
        if (!stay[l].empty()) {
            arrays[l] = static_cast<void**>(OCR_CALLOC(stay[l].size(), sizeof(void*)));
            if (!arrays[l]) {
                for (void** x : arrays) OCR_FREE(x);
                ptrlist_remove(blocks, part);
                for (LineGroup* n : new_lines) OCR_FREE(n->members.items), n->members = PtrList{};
                OCR_FREE(part->members.items);
                part->members = PtrList{};
                return undo();
            }
        }
    for (int l = 0; l < block->members.count; ++l) {
        LineGroup* line = group_at(block->members, l);
        OCR_FREE(line->members.items);
        // The line takes over the prepared array; its old one was freed just before, which is
        // harmless because `stay` holds the pointers.
        line->members.items = arrays[l];
        line->members.count = static_cast<uint16_t>(stay[l].size());
        std::copy(stay[l].begin(), stay[l].end(), line->members.items);
        // Removal waits until this loop is done: taking a line out now would shift the indices
        // that `stay` and `arrays` are matched by.
        if (line->members.count == 0) keep_lines.push_back(line);
    }
    // Lines left without cells go, unless the block would lose its last.
    for (LineGroup* line : keep_lines)
        if (block->members.count > 1 && ptrlist_remove(&block->members, line) == 0) group_free(line);
    part->stat_x = block->stat_x, part->stat_y = block->stat_y;
    segnode_set_direction(block, block->dir);
    segnode_set_direction(part, block->dir);
    return 0;
}

// Cuts blocks whose pitch disagrees with that of the blocks around them. Groups are formed by
// chains of meeting boxes, so A and C fall together if both meet B. Blocks that fit the common
// pitch define a regular area, and the deviating ones are cut at its edges.
int tb_split_by_position_classes(PtrList* blocks, const TreeExtractParams& params) {
    // The count is fixed here; pieces that the cuts append to the list are not grouped or cut
    // again in this call.
    const int n = blocks->count;
    std::vector<int> cluster(static_cast<size_t>(n), -1);
    int clusters = 0;
    for (int s = 0; s < n; ++s) {
        if (cluster[s] >= 0) continue;
        cluster[s] = clusters;
        std::vector<int> stack{s};
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            for (int m = 0; m < n; ++m)
                if (cluster[m] < 0 && tree_blocks_meets(tree_blocks_box_of(group_at(*blocks, k)), tree_blocks_box_of(group_at(*blocks, m))))
                    cluster[m] = clusters, stack.push_back(m);
        }
        ++clusters;
    }
    const double t = params.position_tolerance;
    for (int cl = 0; cl < clusters; ++cl) {
        std::vector<LineGroup*> members;
        for (int k = 0; k < n; ++k)
            if (cluster[k] == cl) members.push_back(group_at(*blocks, k));
        if (members.size() < 2) continue;
        // Pitch classes with each block's own tolerance.
        auto dominant_pitch = [&](bool h) {
            std::vector<std::pair<int, int>> classes;
            for (const LineGroup* b : members) {
                const int v = h ? b->stat_x : b->stat_y;
                const LineGroup* c = first_cell(b);
                // A pitch of 0 belongs to a single-cell block or an axis without growth and does
                // not vote.
                if (!v || !c) continue;
                // The tolerance follows the size of the block's first cell: with t = 0.2 and a
                // width of 30 it is 6, so pitches 40 and 45 share a class while 40 and 47 do not.
                const double tol = t * (h ? c->x2 - c->x1 + 1 : c->y2 - c->y1 + 1);
                bool placed = false;
                for (auto& k : classes)
                    if (std::abs(v - k.first) <= tol) {
                        ++k.second;
                        placed = true;
                        break;
                    }
                if (!placed) classes.emplace_back(v, 1);
            }
            int best = 0, cnt = 0;
            for (const auto& k : classes)
                if (k.second > cnt) best = k.first, cnt = k.second;
            return best;
        };
        const int dh = dominant_pitch(true), dv = dominant_pitch(false);
        std::vector<LineGroup*> conflict;
        bool have_regular = false;
        TreeBlocksBox regular{};
        for (LineGroup* b : members) {
            const LineGroup* c = first_cell(b);
            const LineGroup* area = area_of(b);
            bool bad = false;
            if (c && area && area->members.count > 1) {
                const double th = t * (c->x2 - c->x1 + 1), tv = t * (c->y2 - c->y1 + 1);
                // The vertical pitch is compared only when the block has no horizontal one.
                if (b->stat_x)
                    bad = std::abs(b->stat_x - dh) > th;
                else if (b->stat_y)
                    bad = std::abs(b->stat_y - dv) > tv;
            }
            if (bad) {
                conflict.push_back(b);
            } else {
                regular = have_regular ? tree_blocks_unite(regular, tree_blocks_box_of(b)) : tree_blocks_box_of(b);
                have_regular = true;
            }
        }
        // Without a regular block there is no area whose edges could guide a cut.
        if (!have_regular) continue;
        for (LineGroup* b : conflict) {
            // A block apart from the regular area does not disturb it, and one wholly inside has
            // nothing beyond its edges to cut off.
            if (!tree_blocks_meets(tree_blocks_box_of(b), regular) || tree_blocks_inside(tree_blocks_box_of(b), regular)) continue;
            if (tb_split_at(blocks, b, regular.y1, 1, 1) || tb_split_at(blocks, b, regular.y2, 1, 0) ||
                tb_split_at(blocks, b, regular.x1, 0, 2) || tb_split_at(blocks, b, regular.x2, 0, 3))
                return 1;
        }
    }
    return 0;
}

// Unites blocks whose boxes meet and evens out their cells. The list passed in is rebuilt at the
// end; in between it still points to nodes already freed here, so nothing may read it during the
// loop.
int tb_merge_by_sizes(PtrList* blocks, const TreeExtractParams& params) {
    if (int rc = tb_split_by_position_classes(blocks, params)) return rc;
    std::vector<LineGroup*> rest = nodes_of(*blocks), result;
    size_t next = 0;
    int rc = 0;
    while (next < rest.size() && rc == 0) {
        LineGroup* first = rest[next++];
        LineGroup* merged = new_block();
        if (!merged) {
            rc = 1;
            break;
        }
        LineGroup* area = area_of(merged);
        // Only the pointers are copied; the cells change owner when the old area and root are
        // freed below.
        if (ptrlist_copy(&area_of(first)->members, &area->members)) {
            tb_free_block(merged);
            rc = 1;
            break;
        }
        merged->stat_x = first->stat_x, merged->stat_y = first->stat_y, merged->dir = first->dir;
        refresh(merged);
        // The area has to go first, since it is reached through the root.
        group_free(area_of(first));
        group_free(first);
        // A block that tree_blocks_meets the merged box only once it has grown is taken
        // on a further walk: no two blocks left may share an element.
        for (bool grew = true; grew && rc == 0;) {
            grew = false;
            for (size_t k = next; k < rest.size() && rc == 0; ++k) {
                LineGroup* b = rest[k];
                if (!b || !tree_blocks_meets(tree_blocks_box_of(b), tree_blocks_box_of(merged))) continue;
                grew = true;
                const LineGroup* a = area_of(b);
                for (int c = 0; c < a->members.count && rc == 0; ++c) {
                    LineGroup* cell = group_at(a->members, c);
                    bool there = false;
                    for (int m = 0; m < area->members.count && !there; ++m)
                        there = same_node(group_at(area->members, m), cell);
                    if (there) {
                        // A duplicate by id and kind is released only if it is a different node;
                        // the very node already in the area must stay.
                        if (!holds(area->members, cell)) group_free(cell);
                    } else {
                        rc = ptrlist_push(&area->members, cell);
                    }
                }
                group_free(area_of(b));
                group_free(b);
                rest[k] = nullptr;
                // Updated at once so that the remaining blocks of this walk are tested against the
                // enlarged box.
                refresh(merged);
            }
        }
        // The blanked entries are removed from `next` onwards, so `next` still points at the first
        // block not yet handled.
        rest.erase(std::remove(rest.begin() + static_cast<long>(next), rest.end(), nullptr), rest.end());
        if (rc == 0) rc = settle_cells(merged, params.size_tolerance);
        // Stored even when settling failed or ran out of passes, because the merged block now owns
        // the cells.
        result.push_back(merged);
    }
    if (rc) {
        // What is not merged yet is still a block of its own.
        for (size_t k = next; k < rest.size(); ++k) result.push_back(rest[k]);
    }
    // Done after a failure as well, since the old list refers to freed blocks.
    if (assign(blocks, result)) return 1;
    return rc;
}

// Cuts blocks away from obstacles and then from each other. The count is read afresh, so pieces
// appended by a cut are examined too. Blocks with fewer than two cells are not cut, so some boxes
// may still meet afterwards.
int tb_resolve_overlaps(PtrList* blocks, const PtrList* obstacles) {
    for (int i = 0; i < blocks->count; ++i) {
        for (int o = 0; obstacles && o < obstacles->count; ++o) {
            const TreeBlocksBox ob = tree_blocks_box_of(group_at(*obstacles, o));
            if (tree_blocks_meets(tree_blocks_box_of(group_at(*blocks, i)), ob))
                if (int rc = cut_at_box(blocks, group_at(*blocks, i), ob)) return rc;
        }
        for (int j = 0; j < blocks->count; ++j) {
            LineGroup* bi = group_at(*blocks, i);
            LineGroup* bj = group_at(*blocks, j);
            if (j == i || !tree_blocks_meets(tree_blocks_box_of(bi), tree_blocks_box_of(bj))) continue;
            const TreeBlocksBox a = tree_blocks_box_of(bi), b = tree_blocks_box_of(bj);
            const TreeBlocksBox overlap{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
            // Boxes can overlap where one block has no cell. If block i has a cell in the common
            // area, the other block is cut back from it; otherwise block i is cut, since just its
            // empty space reaches there.
            bool cell_meets = false;
            const LineGroup* area = area_of(bi);
            for (int c = 0; area && c < area->members.count && !cell_meets; ++c)
                cell_meets = tree_blocks_meets(tree_blocks_box_of(group_at(area->members, c)), overlap);
            if (int rc = cell_meets ? cut_at_box(blocks, bj, a) : cut_at_box(blocks, bi, b)) return rc;
        }
    }
    return 0;
}

namespace {
// Kept per thread, so a cap set on one thread does not affect extraction on another.
thread_local long tree_stage_pass_cap = 0;
}  // namespace

// Zero and negative values are stored as 0, the initial value.
void tb_cap_stage_passes(long passes) { tree_stage_pass_cap = passes > 0 ? passes : 0; }

long tb_stage_pass_cap() { return tree_stage_pass_cap; }

// Runs the whole stage: seeding, growth, single blocks for leftovers, merging, then cutting
// overlaps. Returns 0 or the first nonzero result of a step. The element list is reordered and may
// have elements replaced by recognised characters.
int tb_extract_blocks(PtrList* elements, PtrList* blocks, PtrList* obstacles, const TreeImage& image,
                      const TreeExtractParams& params, int /*layout_mode*/) {
    if (elements->count > 1)
        std::stable_sort(elements->items, elements->items + elements->count, [](void* a, void* b) {
            const auto* p = static_cast<LineGroup*>(a);
            const auto* q = static_cast<LineGroup*>(b);
            return p->x1 + p->y1 < q->x1 + q->y1;
        });
    PtrList pending{};
    // Holds the elements that may still seed a block, copied after sorting so that it has the same
    // order. The element list itself stays complete for the searches.
    if (ptrlist_copy(elements, &pending)) return 1;
    ptrlist_free(blocks);
    mark_all(elements, 1);
    auto fail = [&](LineGroup* seed, int rc) {
        tb_free_block(seed);
        ptrlist_free(&pending);
        return rc;
    };
    int pos = 0;
    // The position advances only past a rejected seed; after an accepted one its elements leave
    // the pending list and the next candidate moves into their place.
    while (pos < pending.count) {
        LineGroup* seed = tb_make_from_node(group_at(pending, pos));
        if (!seed) return fail(nullptr, 1);
        uint16_t code = 0, distance = 0xFFFF;
        if (int rc = tb_seed_by_recognition(seed, elements, obstacles, image, &code, &distance)) return fail(seed, rc);
        // Region recognition is the fallback, used when no combination of nearby elements passed
        // as a character.
        if (char_metric_test(code, distance) != 1) {
            if (int rc = tb_rebuild_by_text_ocr(seed, elements, &pending, obstacles, image, params, &code, &distance))
                return fail(seed, rc);
            if (char_metric_test(code, distance) != 1) {
                // The elements stay in the element list and get blocks of their own further down
                // if no other seed collects them.
                tb_free_block(seed);
                ++pos;
                continue;
            }
        }
        if (int rc = tb_grow(seed, elements, obstacles, params)) return fail(seed, rc);
        const int start = blocks->count;
        if (ptrlist_push(blocks, seed)) return fail(seed, 1);
        // Further blocks seeded from the cells of this one and of those it
        // seeds in turn.
        int seeded = 1;
        // The list grows inside this loop, so blocks seeded here are visited as well, until the
        // seed limit stops new ones.
        for (int b = start; b < blocks->count; ++b) {
            const LineGroup* area = area_of(group_at(*blocks, b));
            for (int c = 0; c < area->members.count; ++c) {
                const LineGroup* cell = group_at(area->members, c);
                for (int k = 0; k < cell->members.count; ++k)
                    if (ptrlist_remove(&pending, cell->members.items[k])) return fail(nullptr, 1);
                // Counting starts at 1, so a limit of 3 allows three further blocks for this seed.
                if (seeded > params.max_line_seeds) continue;
                bool known = false;
                for (int o = 0; o < blocks->count && !known; ++o) {
                    // A block made from a cell has that cell's elements in its first cell, so an
                    // equal first cell shows that this seed was already used. The block's own
                    // first cell is ruled out in the same way.
                    const LineGroup* f = first_cell(group_at(*blocks, o));
                    if (!f || f->members.count != cell->members.count) continue;
                    known = true;
                    for (int k = 0; k < f->members.count && known; ++k)
                        known = same_node(group_at(f->members, k), group_at(cell->members, k));
                }
                if (known) continue;
                // Elements of other blocks become available again too, so the new block can grow
                // across them; the shared elements are sorted out by the merge.
                mark_all(elements, 1);
                for (int k = 0; k < cell->members.count; ++k) group_at(cell->members, k)->mark = 0;
                LineGroup* nb = tb_make_from_cell(cell);
                if (!nb) return fail(nullptr, 1);
                if (int rc = tb_grow(nb, elements, obstacles, params)) return fail(nb, rc);
                if (ptrlist_push(blocks, nb)) return fail(nb, 1);
                area = area_of(group_at(*blocks, b));  // the list may have moved; the node did not
                ++seeded;
            }
        }
    }
    ptrlist_free(&pending);
    // Every element in no block becomes a block of its own.
    for (int i = 0; i < elements->count; ++i) {
        LineGroup* e = group_at(*elements, i);
        bool placed = false;
        for (int b = 0; b < blocks->count && !placed; ++b) {
            const LineGroup* area = area_of(group_at(*blocks, b));
            for (int c = 0; c < area->members.count && !placed; ++c)
                placed = holds(group_at(area->members, c)->members, e);
        }
        if (placed) continue;
        LineGroup* own = tb_make_from_node(e);
        if (!own) return 1;
        if (ptrlist_push(blocks, own)) {
            tb_free_block(own);
            return 1;
        }
    }
    // Merging comes first because it joins blocks that share elements; cutting them apart before
    // that would leave an element in two blocks. A nonzero result, including unfinished passes,
    // skips the overlap step.
    if (int rc = tb_merge_by_sizes(blocks, params)) return rc;
    return tb_resolve_overlaps(blocks, obstacles);
}
