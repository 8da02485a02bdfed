/*
 * Reworks a list of text blocks until crossing or aligned neighbours are joined or cut apart, with
 * obstacle boxes as barriers between them. tb_merge_blocks drives this pass by pass over the
 * functions above it, and a cut or an absorption reports its success only through the length of
 * the block list: longer after a cut, shorter after an absorption, while the return value carries
 * failure. After a cut, re_extract lends the affected elements to the line and block extraction
 * and then puts them back in the shared elements list. tb_check_hand_text and tb_group_blocks are
 * separate passes over the same kind of list; one moves unreadable lines out to hand blocks, the
 * other gathers nearby blocks of similar size.
 */
#include "ocr/Ryouiki/TreeMerge.h"

#include <algorithm>
#include <vector>

#include "ocr/Ryouiki/CharMetrics.h"
#include "ocr/Ryouiki/TreeBlocks.h"
#include "ocr/Ryouiki/TreeStages.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

struct TreeMergeBox {
    int x1, y1, x2, y2;
};
TreeMergeBox tree_merge_box_of(const LineGroup* g) { return {g->x1, g->y1, g->x2, g->y2}; }
TreeMergeBox tree_merge_unite(TreeMergeBox a, TreeMergeBox b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
// Corners belong to the box, so sharing one pixel column or row is enough: x 10 to 20 meets x 20
// to 30, but not x 21 to 30.
bool tree_merge_meets(TreeMergeBox a, TreeMergeBox b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
bool tree_merge_inside(TreeMergeBox in, TreeMergeBox out) { return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2; }
// A null or empty obstacle list leaves the box clear. Touching an obstacle by one pixel already
// counts as not clear.
bool tree_merge_clear_of(TreeMergeBox b, const PtrList* obstacles) {
    for (int i = 0; obstacles && i < obstacles->count; ++i)
        if (tree_merge_meets(b, tree_merge_box_of(group_at(*obstacles, i)))) return false;
    return true;
}
bool tree_merge_holds(const PtrList& l, const void* p) {
    for (int i = 0; i < l.count; ++i)
        if (l.items[i] == p) return true;
    return false;
}
// Blocks are found again by pointer after a merge, because removing an earlier entry shifts the
// positions behind it.
int index_of(const PtrList& l, const void* p) {
    for (int i = 0; i < l.count; ++i)
        if (l.items[i] == p) return i;
    return -1;
}
// Tests the extent across the writing direction: rows for d 1, columns for any other d. Two lines
// that pass stand on the same text row (or column), however far apart they are along it.
bool across_overlap(const LineGroup* a, const LineGroup* b, int d) {
    return d == 1 ? a->y1 <= b->y2 && b->y1 <= a->y2 : a->x1 <= b->x2 && b->x1 <= a->x2;
}

// No block of the list other than a and b tree_merge_meets their union box (or, with
// `contained`, lies tree_merge_inside it).
bool no_third(const PtrList* blocks, const LineGroup* a, const LineGroup* b, bool contained) {
    const TreeMergeBox u = tree_merge_unite(tree_merge_box_of(a), tree_merge_box_of(b));
    for (int i = 0; i < blocks->count; ++i) {
        const LineGroup* c = group_at(*blocks, i);
        if (c == a || c == b) continue;
        // With a union spanning x 0 to 100, a third block at x 90 to 150 on the same rows stops
        // the merge in the plain test, but not with `contained`, which objects only to a block
        // that the union would swallow whole.
        if (contained ? tree_merge_inside(tree_merge_box_of(c), u) : tree_merge_meets(tree_merge_box_of(c), u)) return false;
    }
    return true;
}

// Members are in no guaranteed order, since tb_absorb_block appends cells at the end of a line, so
// the first and last cell must be found by position. The pointers are borrowed; the line keeps its
// cells.
std::vector<const LineGroup*> cells_along(const LineGroup* line) {
    std::vector<const LineGroup*> v;
    for (int i = 0; i < line->members.count; ++i) v.push_back(group_at(line->members, i));
    const bool h = line->dir != 2;
    std::stable_sort(v.begin(), v.end(),
                     [h](const LineGroup* a, const LineGroup* b) { return h ? a->x1 < b->x1 : a->y1 < b->y1; });
    return v;
}

// Moves whole lines of the block beyond the coordinate into a new block
// (side rules as tb_split_at); a line straddling it cancels. 0 or 1.
int split_lines_at(PtrList* blocks, LineGroup* block, int a, int axis, int rule) {
    // Rules 1 and 2 take the lines that end before a; the others take those that start after it.
    // The coordinate itself stays with the old block: for rule 1 at a = 50, a line on rows 20 to
    // 49 goes, one on 50 to 80 stays, and one on 45 to 60 cancels the cut before anything has
    // changed.
    const bool before = rule == 1 || rule == 2;
    std::vector<LineGroup*> go, stay;
    for (int i = 0; i < block->members.count; ++i) {
        LineGroup* l = group_at(block->members, i);
        const int lo = axis == 1 ? l->y1 : l->x1, hi = axis == 1 ? l->y2 : l->x2;
        if (before ? hi < a : lo > a)
            go.push_back(l);
        else if (before ? lo >= a : hi <= a)
            stay.push_back(l);
        else
            return 0;
    }
    // An edge that lies beyond all lines puts them on one side; cutting there would leave an empty
    // block, so it counts as no cut.
    if (go.empty() || stay.empty()) return 0;
    LineGroup* part = group_create(kTreeBlock, 1, block->dir);
    if (!part) return 1;
    for (LineGroup* l : go)
        if (ptrlist_push(&part->members, l)) {
            group_free(part);
            return 1;
        }
    if (ptrlist_push(blocks, part)) {
        group_free(part);
        return 1;
    }
    // The lines leave the old block only once the new one is in the list. Until then they are in
    // both, so a failure above can drop the new record and leave the old block whole.
    for (LineGroup* l : go) ptrlist_remove(&block->members, l);
    part->stat_x = block->stat_x, part->stat_y = block->stat_y;
    segnode_set_direction(block, block->dir);
    segnode_set_direction(part, block->dir);
    return 0;
}

// The four edge cuts of a box, line level or cell level; stops at the
// first that changes the list. 0 or 1.
int cut_edges(PtrList* blocks, LineGroup* block, TreeMergeBox b, bool lines) {
    // The edges are tried in the order top, bottom, left, right. The first two compare rows (axis
    // 1), the last two columns (axis 0), and each takes away the part of the block lying outside
    // the box on that side.
    const int n = blocks->count;
    const int at[4] = {b.y1, b.y2, b.x1, b.x2}, axis[4] = {1, 1, 0, 0}, rule[4] = {1, 0, 2, 3};
    for (int k = 0; k < 4 && blocks->count == n; ++k)
        if (lines ? split_lines_at(blocks, block, at[k], axis[k], rule[k])
                  : tb_split_at(blocks, block, at[k], axis[k], rule[k]))
            return 1;
    return 0;
}

// The block's elements moved out of the elements list into `own`.
int take_elements(const LineGroup* block, PtrList* elements, PtrList* own) {
    for (int l = 0; l < block->members.count; ++l) {
        const LineGroup* line = group_at(block->members, l);
        for (int c = 0; c < line->members.count; ++c) {
            const LineGroup* cell = group_at(line->members, c);
            for (int e = 0; e < cell->members.count; ++e) {
                void* x = cell->members.items[e];
                // An element already taken is skipped, which keeps `own` free of duplicates when
                // two cells hold the same element.
                if (tree_merge_holds(*own, x)) continue;
                if (ptrlist_push(own, x)) return 1;
                if (ptrlist_remove(elements, x)) return 1;
            }
        }
    }
    return 0;
}

// Extracts block i and the blocks from index n on again from their
// elements (block i by lines only, the others from the start).
int re_extract(PtrList* blocks, int i, int n, PtrList* elements, PtrList* obstacles, const TreeImage& image,
               const TreeExtractParams& params, int mode) {
    std::vector<LineGroup*> fresh;
    // Counts on cuts appending their new blocks at the end of the list, as split_lines_at does:
    // everything from n on is then the product of the current pass.
    for (int k = n; k < blocks->count; ++k) fresh.push_back(group_at(*blocks, k));
    LineGroup* block = group_at(*blocks, i);
    // The affected blocks leave the list before any extraction, and the pointers are held here
    // meanwhile. `block` was fetched first, since its index means nothing once entries are
    // removed.
    for (LineGroup* f : fresh) ptrlist_remove(blocks, f);
    if (ptrlist_remove(blocks, block)) return 1;
    int rc = 0;
    {
        // All cells of block i in one area of a fresh block.
        LineGroup* root = group_create(kTreeBlock, 1, 0);
        LineGroup* area = group_create(kTreeLine, 1, 0);
        PtrList single{}, own{};
        if (!root || !area || ptrlist_push(&root->members, area)) {
            group_free(root), group_free(area);
            return 1;
        }
        for (int l = 0; l < block->members.count && rc == 0; ++l) {
            LineGroup* line = group_at(block->members, l);
            for (int c = 0; c < line->members.count && rc == 0; ++c)
                rc = ptrlist_push(&area->members, line->members.items[c]);
        }
        // The cells now hang under `area`, so only the line records and the block record are
        // freed. This relies on group_free leaving the members alone, as the lines still list
        // their cells here.
        for (int l = 0; l < block->members.count; ++l) group_free(group_at(block->members, l));
        group_free(block);
        segnode_update_box(area);
        segnode_update_box(root);
        if (rc == 0) rc = take_elements(root, elements, &own);
        bool listed = false;
        if (rc == 0) rc = ptrlist_push(&single, root), listed = rc == 0;
        // Once listed, the line extraction owns the root: it frees it when
        // the block keeps no cell.
        if (!listed) seg_free_node_tree(root, kTreeElement);
        if (rc == 0) rc = tb_extract_lines(&single, &own, obstacles, image, params, mode);
        // Runs after a failure too, so the borrowed elements and the blocks made so far get back
        // into the shared lists. `own` and `single` then give up just their list storage.
        if (ptrlist_append_missing(&own, elements)) rc = 1;
        if (ptrlist_append_missing(&single, blocks)) rc = 1;
        ptrlist_free(&single);
        ptrlist_free(&own);
    }
    for (LineGroup* f : fresh) {
        // After a failure the remaining blocks go back unprocessed, since the list owns them and
        // nothing else here keeps a pointer to them.
        if (rc) {
            ptrlist_push(blocks, f);
            continue;
        }
        PtrList own{}, out{};
        rc = take_elements(f, elements, &own);
        // The elements outlive the tree: they are in `own` and feed the extraction right below, so
        // the freeing must stop above their level.
        seg_free_node_tree(f, kTreeElement);
        if (rc == 0) rc = tb_extract_blocks(&own, &out, obstacles, image, params, mode);
        if (rc == 0) rc = tb_extract_lines(&out, &own, obstacles, image, params, mode);
        if (ptrlist_append_missing(&own, elements)) rc = 1;
        if (ptrlist_append_missing(&out, blocks)) rc = 1;
        ptrlist_free(&own);
        ptrlist_free(&out);
    }
    return rc;
}

// Sets the block's and its first line's direction and size.
void set_single_direction(LineGroup* block, int d, bool plus_one) {
    LineGroup* line = group_at(block->members, 0);
    const int extent = d == 1 ? line->y2 - line->y1 : line->x2 - line->x1;
    block->dir = line->dir = static_cast<uint16_t>(d);
    block->size = line->size = static_cast<uint16_t>(extent + (plus_one ? 1 : 0));
}

bool first_line_single(const LineGroup* b) {
    return b->members.count > 0 && group_at(b->members, 0)->members.count == 1;
}

}  // namespace

// Every pair of lines on the same row (or column) has to agree in its edges and, with pitch_test,
// in its spacing. Blocks with no such pair are compatible as soon as the directions match and the
// union box is clear. The tolerances come from the lines of a, so swapping a and b can change the
// answer.
int tb_blocks_compatible(const LineGroup* a, const LineGroup* b, const PtrList* obstacles,
                         const TreeExtractParams& params, bool pitch_test) {
    if (a->dir != b->dir) return 0;
    if (!tree_merge_clear_of(tree_merge_unite(tree_merge_box_of(a), tree_merge_box_of(b)), obstacles)) return 0;
    const int d = a->dir;
    const double t = params.pitch_tolerance;
    for (int i = 0; i < a->members.count; ++i) {
        const LineGroup* li = group_at(a->members, i);
        for (int j = 0; j < b->members.count; ++j) {
            const LineGroup* lj = group_at(b->members, j);
            if (!across_overlap(li, lj, d)) continue;
            const int lo_i = d == 1 ? li->y1 : li->x1, hi_i = d == 1 ? li->y2 : li->x2;
            const int lo_j = d == 1 ? lj->y1 : lj->x1, hi_j = d == 1 ? lj->y2 : lj->x2;
            // The edges of the second line may differ from those of the first by r pixels. With an
            // extension_ratio of 0.25 and a line on rows 100 to 119, r = 5 + 1 = 6, so the other
            // line must start on rows 94 to 106 and end on rows 113 to 125.
            const int r = static_cast<int>(params.extension_ratio * (hi_i - lo_i + 1)) + 1;
            if (lo_j < std::max(0, lo_i - r) || lo_j > lo_i + r) return 0;
            if (hi_j < std::max(0, hi_i - r) || hi_j > hi_i + r) return 0;
            if (!pitch_test) continue;
            const bool h = d != 2;
            const bool i_first = (h ? li->x2 : li->y2) < (h ? lj->x1 : lj->y1);
            const LineGroup* earlier = i_first ? li : lj;
            const LineGroup* later = i_first ? lj : li;
            const std::vector<const LineGroup*> ce = cells_along(earlier), cl = cells_along(later);
            if (ce.empty() || cl.empty()) continue;
            auto centre = [h](const LineGroup* g) {
                return h ? g->x1 + (g->x2 - g->x1) / 2 : g->y1 + (g->y2 - g->y1) / 2;
            };
            // Distance between the facing cells, last of the earlier line to first of the later
            // one. It is compared with the pitch as if the two lines were already one.
            const int c = std::abs(centre(cl.front()) - centre(ce.back()));
            const int m = segnode_mean_pitch(li), o = segnode_mean_pitch(lj);
            if (m < 0 || o < 0) return 0;
            // With a tolerance of 0.25 and m = 40, o must lie from 30 to 51 and c may be at most
            // 51. A zero pitch gives no measure: the other line's pitch then bounds c alone, and
            // if both are zero the pair passes untested.
            if (m > 0) {
                if (o > 0 && (o < static_cast<int>(m * (1 - t)) || o > static_cast<int>(m * (1 + t)) + 1)) return 0;
                if (c > static_cast<int>((1 + t) * m) + 1) return 0;
            } else if (o > 0) {
                if (c > static_cast<int>((1 + t) * o) + 1) return 0;
            }
        }
    }
    return 1;
}

// Returns 0 both when the blocks were joined and when the union would touch an obstacle; callers
// tell the two apart by blocks->count. On success `other` is freed, so pointers to it and list
// positions taken earlier are no longer valid.
int tb_absorb_block(LineGroup* block, PtrList* blocks, int index, const PtrList* obstacles) {
    LineGroup* other = group_at(*blocks, index);
    if (other == block || !tree_merge_clear_of(tree_merge_unite(tree_merge_box_of(block), tree_merge_box_of(other)), obstacles)) return 0;
    const int d = block->dir;
    while (other->members.count) {
        LineGroup* line = group_at(other->members, 0);
        if (line->dir != 1 && line->dir != 2) return 0;  // what is left stays with the other block
        LineGroup* target = nullptr;
        for (int k = 0; k < block->members.count && !target; ++k)
            if (across_overlap(group_at(block->members, k), line, d)) target = group_at(block->members, k);
        // A line on the same row as one already in the block gives its cells to that line, and
        // only its own record is freed. A line with no counterpart moves over whole and can itself
        // receive cells from later lines.
        if (target) {
            for (int c = 0; c < line->members.count; ++c)
                if (!tree_merge_holds(target->members, line->members.items[c]) &&
                    ptrlist_push(&target->members, line->members.items[c]))
                    return 1;
            if (ptrlist_remove(&other->members, line)) return 1;
            group_free(line);
        } else {
            if (ptrlist_push(&block->members, line)) return 1;
            if (ptrlist_remove(&other->members, line)) return 1;
        }
    }
    segnode_set_direction(block, block->dir);
    if (ptrlist_remove(blocks, other)) return 1;
    group_free(other);
    return 0;
}

// Whole lines are tried before cells for each box, so lines are broken up only where no cut
// between them works. It stops after the first cut, because the caller has to re-extract the
// pieces before further boxes are compared. A null box list cuts nothing.
int tb_cut_by_boxes(LineGroup* block, PtrList* blocks, const PtrList* boxes, const TreeExtractParams&) {
    const int n = blocks->count;
    for (int k = 0; boxes && k < boxes->count; ++k) {
        const TreeMergeBox b = tree_merge_box_of(group_at(*boxes, k));
        if (!tree_merge_meets(b, tree_merge_box_of(block))) continue;
        if (cut_edges(blocks, block, b, true)) return 1;
        if (blocks->count != n) return 0;
        if (cut_edges(blocks, block, b, false)) return 1;
        if (blocks->count != n) return 0;
    }
    return 0;
}

int tb_merge_blocks(PtrList* blocks, PtrList* elements, PtrList* obstacles, const TreeImage& image,
                    const TreeExtractParams& params, int layout_mode) {
    const int mode = layout_mode & 0xFF;
    // Each pass either advances, merges two blocks or cuts one; the budget
    // only bounds cuts that the re-extraction undoes.
    TreePassBudget budget(64L * blocks->count + 1024);
    int i = 0;
    while (i < blocks->count) {
        // The budget is fixed from the starting length: 10 blocks allow 64 * 10 + 1024 = 1664
        // passes. Running out returns kTreeStageUnfinished and leaves the lists as the last pass
        // made them.
        if (!budget.take()) return kTreeStageUnfinished;
        LineGroup* bi = group_at(*blocks, i);
        // The yardstick for the whole pass: a count above n means a cut, one below n an
        // absorption. Either ends the pass, since the boxes and positions compared so far no
        // longer hold.
        const int n = blocks->count;
        // 1. Obstacles.
        if (int rc = tb_cut_by_boxes(bi, blocks, obstacles, params)) return rc;
        bool grew = blocks->count > n, shrank = false;
        // 2. Crossing neighbours.
        for (int j = 0; !grew && !shrank && j < blocks->count; ++j) {
            LineGroup* bj = group_at(*blocks, j);
            if (bj == bi || !tree_merge_meets(tree_merge_box_of(bi), tree_merge_box_of(bj))) continue;
            // Incompatible blocks are cut apart if possible, first between lines of bi. If that
            // fails, cells are separated: in bi when a cell of bj's first line reaches into bi's
            // box, otherwise in bj.
            if (!tb_blocks_compatible(bi, bj, obstacles, params, true)) {
                if (cut_edges(blocks, bi, tree_merge_box_of(bj), true)) return 1;
                if (blocks->count == n) {
                    bool cell_meets = false;
                    if (bj->members.count) {
                        const LineGroup* first = group_at(bj->members, 0);
                        for (int c = 0; c < first->members.count && !cell_meets; ++c)
                            cell_meets = tree_merge_meets(tree_merge_box_of(group_at(first->members, c)), tree_merge_box_of(bi));
                    }
                    if (cell_meets ? cut_edges(blocks, bi, tree_merge_box_of(bj), false)
                                   : cut_edges(blocks, bj, tree_merge_box_of(bi), false))
                        return 1;
                }
                if (blocks->count > n) {
                    grew = true;
                    break;
                }
            }
            // Reached by compatible blocks and also by incompatible ones that no cut could part:
            // crossing blocks are then joined anyway, unless an obstacle meets their union.
            if (int rc = tb_absorb_block(bi, blocks, j, obstacles)) return rc;
            shrank = blocks->count < n;
        }
        if (grew) {
            if (int rc = re_extract(blocks, index_of(*blocks, bi), n, elements, obstacles, image, params, mode))
                return rc;
            // bi has been freed by now, so i is not looked up again; the loop goes on with the
            // block that now stands at position i.
            continue;
        }
        if (shrank) {
            // The enlarged block is examined again from the first step, as its bigger box may
            // cross obstacles or neighbours that it missed before.
            i = index_of(*blocks, bi);
            continue;
        }
        // 3. Aligned neighbours.
        for (int j = 0; j < blocks->count && blocks->count == n; ++j) {
            LineGroup* bj = group_at(*blocks, j);
            if (bj == bi || !no_third(blocks, bi, bj, false)) continue;
            int gap;
            if (bi->dir == 1 && bi->y1 <= bj->y2 && bj->y1 <= bi->y2)
                gap = std::max(bj->x1 - bi->x2, bi->x1 - bj->x2) - 1;
            else if (bi->dir == 2 && bi->x1 <= bj->x2 && bj->x1 <= bi->x2)
                gap = std::max(bj->y1 - bi->y2, bi->y1 - bj->y2) - 1;
            else
                continue;
            // The gap counts the free pixels between the boxes: bi ending at x 50 and bj starting
            // at x 61 give 10, which a block gap of 9 or more accepts. A block gap of 0 sets no
            // limit, and the compatibility test decides alone.
            if ((bi->gap == 0 || bi->gap >= gap - 1) && tb_blocks_compatible(bi, bj, obstacles, params, true))
                if (int rc = tb_absorb_block(bi, blocks, j, obstacles)) return rc;
        }
        if (blocks->count != n) {
            i = index_of(*blocks, bi);
            continue;
        }
        // 4. Single-cell neighbours.
        for (int j = 0; j < blocks->count && blocks->count == n; ++j) {
            LineGroup* bj = group_at(*blocks, j);
            if (bj == bi || !first_line_single(bj) || !no_third(blocks, bi, bj, false)) continue;
            int d;
            // The relative position gives the direction to try: shared rows mean 1, otherwise
            // shared columns mean 2. Mode 1 rules out the first and mode 0 the second; any other
            // mode allows both.
            if (bi->y1 <= bj->y2 && bj->y1 <= bi->y2) {
                if (mode == 1) continue;
                d = 1;
            } else if (bi->x1 <= bj->x2 && bj->x1 <= bi->x2 && mode != 0) {
                d = 2;
            } else {
                continue;
            }
            bool lines_meet = false;
            for (int a = 0; a < bi->members.count && !lines_meet; ++a)
                for (int b = 0; b < bj->members.count && !lines_meet; ++b)
                    lines_meet = across_overlap(group_at(bi->members, a), group_at(bj->members, b), d);
            if (!lines_meet) continue;
            // A lone cell has no direction of its own to defend, so it takes d. A block with more
            // cells has to have it already.
            if (bi->members.count == 1 && first_line_single(bi))
                set_single_direction(bi, d, false);
            else if (bi->dir != d)
                continue;
            // Set before the test, because tb_blocks_compatible rejects blocks whose dir differs.
            set_single_direction(bj, d, true);
            if (tb_blocks_compatible(bi, bj, obstacles, params, true))
                if (int rc = tb_absorb_block(bi, blocks, j, obstacles)) return rc;
        }
        if (blocks->count == n)
            ++i;
        else
            i = index_of(*blocks, bi);
    }
    return 0;
}

int tb_check_hand_text(PtrList* blocks, PtrList* hand, PtrList* elements, const TreeImage& image,
                       const TreeExtractParams&) {
    // Neither loop advances after a removal, since the next entry then takes the freed position. A
    // block that loses its last line is removed as well.
    for (int b = 0; b < blocks->count;) {
        LineGroup* block = group_at(*blocks, b);
        for (int l = 0; l < block->members.count;) {
            LineGroup* line = group_at(block->members, l);
            bool stays = false;
            OcrCandidate cands[10] = {};
            if (line->members.count == 1) {
                const int r = ocr_node_char(image, group_at(line->members, 0), cands);
                // Code 8 is tolerated here and below and counts as a character that was not read;
                // any other nonzero code ends the whole pass.
                if (r && r != 8) return r;
                const int v = r ? 0 : char_metric_test(cands[0].code, cands[0].distance);
                // A single cell also stays on a test result of -1, while in a longer line only a
                // result of 1 counts.
                stays = v == 1 || v == -1;
            } else {
                for (int c = 0; c < line->members.count && !stays; ++c) {
                    const int r = ocr_node_char(image, group_at(line->members, c), cands);
                    if (r && r != 8) return r;
                    stays = r == 0 && char_metric_test(cands[0].code, cands[0].distance) == 1;
                }
                // Reading the line as a whole is the second chance, tried only when none of its
                // cells passed alone. One passing character is enough to keep the line.
                if (!stays) {
                    OcrCharResult* chars = nullptr;
                    uint32_t count = 0;
                    const int r = ocr_region_text(image, line, &chars, &count);
                    if (r && r != 8) return r;
                    for (uint32_t k = 0; r == 0 && k < count && !stays; ++k)
                        stays = chars[k].candidates[0].code != kOcrCodeEnd &&
                                char_metric_test(chars[k].candidates[0].code, chars[k].candidates[0].distance) == 1;
                    OCR_FREE(chars);
                }
            }
            if (stays) {
                ++l;
                continue;
            }
            LineGroup* h = group_create(kTreeHandBlock, 1, line->dir);
            if (!h) return 1;
            group_copy_rects(line, h);
            if (ptrlist_push(hand, h)) {
                group_free(h);
                return 1;
            }
            // The elements leave the shared list before the line's tree is freed, so that no later
            // stage picks them up again as text.
            for (int c = 0; c < line->members.count; ++c) {
                const LineGroup* cell = group_at(line->members, c);
                for (int e = 0; e < cell->members.count; ++e)
                    if (ptrlist_remove(elements, cell->members.items[e])) return 1;
            }
            if (ptrlist_remove(&block->members, line)) return 1;
            seg_free_node_tree(line, 0);
        }
        if (block->members.count) {
            segnode_set_direction(block, block->dir);
            ++b;
        } else {
            if (ptrlist_remove(blocks, block)) return 1;
            group_free(block);
        }
    }
    return 0;
}

int tb_group_blocks(PtrList* blocks, PtrList* obstacles, const TreeExtractParams& params) {
    const double t = params.group_tolerance;
    int s = 0;
    while (s < blocks->count) {
        LineGroup* cur = group_at(*blocks, s);
        bool merged = false;
        const LineGroup* m = segnode_median_char(cur);
        // A block without a median character gives no distance limits and is passed over as `cur`,
        // though another block can still take it in.
        for (int j = 0; j < blocks->count && !merged && m; ++j) {
            LineGroup* o = group_at(*blocks, j);
            if (o == cur || o->dir != cur->dir) continue;
            const int S = cur->size;
            // With a tolerance of 0.25 and a size of 20, the other block's size may run from 15 to
            // 26.
            if (o->size < static_cast<int>(S * (1 - t)) || o->size > static_cast<int>(S * (1 + t)) + 1) continue;
            if (!no_third(blocks, cur, o, true)) continue;
            const int dx = std::max(o->x1 - cur->x2, cur->x1 - o->x2);
            const int dy = std::max(o->y1 - cur->y2, cur->y1 - o->y2);
            const int mw = m->x2 - m->x1 + 1, mh = m->y2 - m->y1 + 1;
            // The reach is two characters along the writing direction and one across it. For
            // direction 1 and a median character of 20 by 24 pixels, up to 40 free columns and 24
            // free rows are allowed; overlapping blocks give negative distances and pass.
            const int lx = cur->dir == 1 ? 2 * mw : mw, ly = cur->dir == 1 ? mh : 2 * mh;
            if (dx - 1 > lx || dy - 1 > ly) continue;
            if (!tb_blocks_compatible(cur, o, obstacles, params, false)) continue;
            if (!tree_merge_clear_of(tree_merge_unite(tree_merge_box_of(cur), tree_merge_box_of(o)), obstacles)) continue;
            // Lines move over whole and are not joined with lines on the same row, unlike in
            // tb_absorb_block.
            while (o->members.count) {
                void* line = o->members.items[0];
                if (ptrlist_push(&cur->members, line)) return 1;
                if (ptrlist_remove(&o->members, line)) return 1;
            }
            segnode_set_direction(cur, cur->dir);
            if (ptrlist_remove(blocks, o)) return 1;
            group_free(o);
            // Ends the search, because m and the size belong to the block before it grew. The
            // outer loop then takes the same block again with fresh values; each merge shortens
            // the list, so this comes to an end.
            merged = true;
        }
        if (!merged)
            s = index_of(*blocks, cur) + 1;
        else
            s = index_of(*blocks, cur);
    }
    return 0;
}
