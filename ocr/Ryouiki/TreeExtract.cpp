/*
 * Turns a region's elements into a tree of blocks, lines and cells. The entry point checks its
 * arguments and hands over to a fixed chain of timed stages: noise filter, block extraction, line
 * extraction, merging, an optional hand-text check, grouping, and a final pass that links parents,
 * recomputes boxes and fills the line and cell lists from the blocks. The stages pass data through
 * the same lists, so their order matters, and a non-zero code from one ends the run. The output
 * lists point into the block trees rather than owning copies. A run that reaches its end frees the
 * elements no cell holds and empties the element list.
 */
#include "ocr/Ryouiki/TreeExtract.h"

#include "ocr/Ryouiki/TreeStages.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr const char* kPre = "TB前処理（TB抽出）";
constexpr const char* kBlocks = "段抽出（TB抽出）";
constexpr const char* kLines = "行抽出（TB抽出）";
constexpr const char* kMerge = "結合分配（TB抽出）";
constexpr const char* kHand = "手活（TB抽出）";
constexpr const char* kGroup = "グループ（TB抽出）";
constexpr const char* kPost = "TB後処理（TB抽出）";

// Times one stage under its label; the label closes on every way out.
struct Stage {
    const char* label;
    explicit Stage(const char* l) : label(l) { profile_begin(label); }
    ~Stage() { profile_end(label); }
};

// Whether the box meets the segment from (ax, ay) to (bx, by), horizontal
// or vertical.
bool meets_segment(const LineGroup& e, int ax, int ay, int bx, int by) {
    // Touching counts as meeting, since all four bounds are inclusive. The ends must come in
    // ascending order (ax <= bx, ay <= by), or nothing would match.
    return e.x1 <= bx && ax <= e.x2 && e.y1 <= by && ay <= e.y2;
}

// Rejects boxes one pixel wide or high, then boxes small on both sides, then thin or elongated
// ones touching a frame drawn border_band inside the image. With W = 1000 and a band of 10 the
// upright frame lines are x = 10 and x = 990; a box wholly outside the frame does not touch it and
// passes.
bool is_noise(const LineGroup& e, int W, int H, const TreeExtractParams& p) {
    if (e.x2 < e.x1 || e.y2 <= e.y1 || e.x1 == e.x2) return true;
    const int w = e.x2 - e.x1 + 1, h = e.y2 - e.y1 + 1;
    if (h <= p.min_side && w <= p.min_side) return true;
    const int b = p.border_band, r = W - b, bottom = H - b;
    const bool crosses = meets_segment(e, b, b, r, b) || meets_segment(e, b, bottom, r, bottom) ||
                         meets_segment(e, b, b, b, bottom) || meets_segment(e, r, b, r, bottom);
    if (!crosses) return false;
    // The ratios are whole-number divisions: a 19 by 4 box gives 4 and misses a limit of 5, while
    // 20 by 4 reaches it.
    const bool elongated = (h != 0 && w / h >= p.border_elongation) || (w != 0 && h / w >= p.border_elongation);
    return elongated || h <= p.border_thin || w <= p.border_thin;
}

// Sets the parent links below the node and recomputes its boxes bottom up.
void finish_tree(LineGroup* node) {
    for (int i = 0; i < node->members.count; ++i) {
        LineGroup* child = group_at(node->members, i);
        child->parent = node;
        finish_tree(child);
    }
    segnode_update_box(node);
}

// Appends the list's nodes to `to`, or frees them with their trees; the
// list is emptied either way. 0, or 1 when memory runs out (the nodes not
// yet moved are freed).
int hand_over(PtrList* hand, PtrList* to, bool keep) {
    int rc = 0;
    if (keep) rc = ptrlist_append_missing(hand, to);
    // A failed append may have moved some nodes already. Those now belong to `to`, so each is
    // looked up there first; freeing them would leave `to` with dangling pointers.
    if (!keep || rc) {
        for (int i = 0; i < hand->count; ++i) {
            void* n = hand->items[i];
            bool moved = false;
            for (int k = 0; keep && k < to->count && !moved; ++k) moved = to->items[k] == n;
            if (!moved) seg_free_node_tree(static_cast<LineGroup*>(n), 0);
        }
    }
    ptrlist_free(hand);
    return rc;
}

int run_stages(PtrList* elements, PtrList* chars_out, PtrList* lines_out, PtrList* blocks_out, PtrList* obstacles,
               const TreeImage& image, const TreeExtractParams& params, int mode) {
    {
        Stage s(kPre);
        if (int rc = tree_noise_filter(elements, image, params)) return rc;
        if (elements->count == 0) return 0;
    }
    {
        Stage s(kBlocks);
        if (int rc = tb_extract_blocks(elements, blocks_out, obstacles, image, params, mode)) return rc;
    }
    {
        Stage s(kLines);
        if (int rc = tb_extract_lines(blocks_out, elements, obstacles, image, params, mode)) return rc;
    }
    {
        Stage s(kMerge);
        if (int rc = tb_merge_blocks(blocks_out, elements, obstacles, image, params, mode)) return rc;
    }
    const bool keep_hand = engine_param_OutputHandText() || params.hand_mode == 2;
    PtrList hand{};
    // The switch that keeps hand nodes does not start the check by itself; without a check `hand`
    // stays empty and the steps below that depend on it are skipped.
    if (params.hand_mode != 0 || engine_param_UseHandTypeCheck()) {
        Stage s(kHand);
        if (int rc = tb_check_hand_text(blocks_out, &hand, elements, image, params)) {
            hand_over(&hand, blocks_out, false);
            return rc;
        }
        if (blocks_out->count == 0) return hand_over(&hand, blocks_out, hand.count > 0 && keep_hand);
        if (hand.count > 0) {
            // The hand nodes are only lent to the obstacles, so that grouping takes them into
            // account, while `hand` still owns them. They have to come out of the obstacles before
            // they are freed.
            int rc = ptrlist_append_missing(&hand, obstacles);
            // The cuts may add blocks; the blocks present now are cut.
            for (int i = 0, n = blocks_out->count; rc == 0 && i < n; ++i)
                rc = tb_cut_by_boxes(group_at(*blocks_out, i), blocks_out, &hand, params);
            if (rc) {
                for (int i = 0; i < hand.count; ++i) ptrlist_remove(obstacles, hand.items[i]);
                hand_over(&hand, blocks_out, false);
                return rc;
            }
        }
    }
    {
        Stage s(kGroup);
        if (int rc = tb_group_blocks(blocks_out, obstacles, params)) {
            for (int i = 0; i < hand.count; ++i) ptrlist_remove(obstacles, hand.items[i]);
            hand_over(&hand, blocks_out, false);
            return rc;
        }
    }
    // This stage has no block of its own, so its timing runs until the function returns.
    Stage s(kPost);
    if (hand.count > 0) {
        for (int i = 0; i < hand.count; ++i)
            if (int rc = ptrlist_remove(obstacles, hand.items[i])) {
                hand_over(&hand, blocks_out, false);
                return rc;
            }
        // Kept hand nodes join the blocks before the loops below, so they get their links and
        // boxes and feed the line and cell lists like the others.
        if (int rc = hand_over(&hand, blocks_out, keep_hand)) return rc;
    }
    for (int i = 0; i < blocks_out->count; ++i) {
        LineGroup* block = group_at(*blocks_out, i);
        block->parent = nullptr;
        finish_tree(block);
    }
    // Lines and cells are listed by pointer and still hang in their blocks, so a caller must not
    // free the same node through two of the lists.
    for (int i = 0; i < blocks_out->count; ++i)
        if (int rc = ptrlist_append_missing(&group_at(*blocks_out, i)->members, lines_out)) return rc;
    for (int i = 0; i < lines_out->count; ++i)
        if (int rc = ptrlist_append_missing(&group_at(*lines_out, i)->members, chars_out)) return rc;
    // The elements now hang in the blocks; those left in none are freed.
    std::vector<void*> held;
    for (int i = 0; i < chars_out->count; ++i) {
        const LineGroup* cell = group_at(*chars_out, i);
        held.insert(held.end(), cell->members.items, cell->members.items + cell->members.count);
    }
    // The binary search needs sorted input; unsorted, it could miss a held element and free it
    // while a cell still points to it.
    std::sort(held.begin(), held.end());
    for (int i = 0; i < elements->count; ++i)
        if (!std::binary_search(held.begin(), held.end(), elements->items[i]))
            seg_free_node_tree(group_at(*elements, i), 0);
    ptrlist_free(elements);
    return 0;
}

}  // namespace

// Corners are packed with x in the low 16 bits and y in the high ones: 0x00200010 is x = 16, y =
// 32. The first pass only counts, so the new array is allocated before anything is freed and
// running out of memory leaves the list as it was. Both passes must judge an element alike, since
// the count sizes the array.
int tree_noise_filter(PtrList* elements, const TreeImage& image, const TreeExtractParams& params) {
    const int x1 = image.origin & 0xFFFF, y1 = image.origin >> 16;
    const int x2 = image.far_corner & 0xFFFF, y2 = image.far_corner >> 16;
    const int W = x2 - x1 + 1, H = y2 - y1 + 1;
    int kept = 0;
    for (int i = 0; i < elements->count; ++i) kept += !is_noise(*group_at(*elements, i), W, H, params);
    if (kept == elements->count) return 0;
    void** items = nullptr;
    if (kept > 0) {
        items = static_cast<void**>(OCR_CALLOC(static_cast<size_t>(kept), sizeof(void*)));
        if (!items) return 1;
    }
    int k = 0;
    for (int i = 0; i < elements->count; ++i) {
        LineGroup* e = group_at(*elements, i);
        if (is_noise(*e, W, H, params)) {
            seg_free_node_tree(e, 0);
        } else {
            items[k++] = e;
        }
    }
    OCR_FREE(elements->items);
    elements->items = items;
    elements->count = static_cast<uint16_t>(kept);
    return 0;
}

// Children of keep_kind are left alive with everything below them, but the node passed in is freed
// whatever its kind. Children go first because the node's member list is needed to reach them.
void seg_free_node_tree(LineGroup* node, uint16_t keep_kind) {
    if (!node) return;
    for (int i = 0; i < node->members.count; ++i) {
        LineGroup* child = group_at(node->members, i);
        if (child && child->kind != keep_kind) seg_free_node_tree(child, keep_kind);
    }
    group_free(node);
}

// Entries of keep_kind survive, though the list itself is released, so the caller needs another
// pointer to them.
void seg_free_tree_list(PtrList* list, uint16_t keep_kind) {
    for (int i = 0; i < list->count; ++i) {
        LineGroup* n = group_at(*list, i);
        if (n && n->kind != keep_kind) seg_free_node_tree(n, keep_kind);
    }
    ptrlist_free(list);
}

// Reads the children's boxes as they stand, so those must be up to date. A node without children
// keeps its box, which is what preserves the boxes of leaf elements.
void segnode_update_box(LineGroup* node) {
    if (node->members.count == 0) return;
    const LineGroup* f = group_at(node->members, 0);
    uint16_t x1 = f->x1, y1 = f->y1, x2 = f->x2, y2 = f->y2;
    for (int i = 1; i < node->members.count; ++i) {
        const LineGroup* c = group_at(node->members, i);
        x1 = std::min(x1, c->x1), y1 = std::min(y1, c->y1), x2 = std::max(x2, c->x2), y2 = std::max(y2, c->y2);
    }
    node->x1 = x1, node->y1 = y1, node->x2 = x2, node->y2 = y2;
}

// Averages the distance between neighbouring centres along the line: spans 0-9, 20-29 and 40-49
// have centres 4, 24 and 44, giving 40 / 2 = 20. Direction 1 measures along x and 2 along y; any
// other gives -1, and fewer than two children give 0.
int segnode_mean_pitch(const LineGroup* line) {
    const int d = line->dir;
    if (d != 1 && d != 2) return -1;
    const int n = line->members.count;
    if (n < 2) return 0;
    std::vector<const LineGroup*> kids;
    try {
        kids.assign(reinterpret_cast<LineGroup* const*>(line->members.items),
                    reinterpret_cast<LineGroup* const*>(line->members.items) + n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const bool h = d == 1;
    std::stable_sort(kids.begin(), kids.end(),
                     [h](const LineGroup* a, const LineGroup* b) { return h ? a->x1 < b->x1 : a->y1 < b->y1; });
    // Children overlapping a seed along the line belong to it and are not
    // seeds themselves.
    std::vector<char> free_child(kids.size(), 1);
    long sum = 0;
    int previous = 0;
    bool first = true;
    for (size_t s = 0; s < kids.size(); ++s) {
        if (!free_child[s]) continue;
        free_child[s] = 0;
        const LineGroup* seed = kids[s];
        const int lo = h ? seed->x1 : seed->y1, hi = h ? seed->x2 : seed->y2;
        // Overlap is tested against the seed alone, not passed on: after seed 0-9 absorbs 8-15, a
        // child at 14-20 still becomes a seed.
        for (size_t k = s + 1; k < kids.size(); ++k) {
            const int a = h ? kids[k]->x1 : kids[k]->y1, b = h ? kids[k]->x2 : kids[k]->y2;
            if (free_child[k] && a <= hi && lo <= b) free_child[k] = 0;
        }
        const int centre = (lo + hi) / 2;
        if (!first) sum += centre - previous;
        previous = centre;
        first = false;
    }
    return sum > 0 ? static_cast<int>(sum / (n - 1)) : 0;
}

// The direction is stored first because the pitch reads it. Size and pitch are measured on the
// boxes as they are on entry; cell and line boxes are refreshed afterwards. A direction other than
// 1 or 2 leaves line sizes alone and sets their gap to 0, as the pitch's -1 is clamped.
void segnode_set_direction(LineGroup* node, int direction) {
    long sizes = 0, gaps = 0;
    const int lines = node->members.count;
    for (int i = 0; i < lines; ++i) {
        LineGroup* line = group_at(node->members, i);
        line->dir = static_cast<uint16_t>(direction);
        if (direction == 1) line->size = static_cast<uint16_t>(line->y2 - line->y1 + 1);
        if (direction == 2) line->size = static_cast<uint16_t>(line->x2 - line->x1 + 1);
        line->gap = static_cast<uint16_t>(std::max(segnode_mean_pitch(line), 0));
        for (int c = 0; c < line->members.count; ++c) segnode_update_box(group_at(line->members, c));
        segnode_update_box(line);
        sizes += line->size;
        gaps += line->gap;
    }
    node->dir = static_cast<uint16_t>(direction);
    // Whole-number means: line sizes 20 and 25 give 22. Without lines the node keeps its size and
    // its gap becomes 0.
    node->size = static_cast<uint16_t>(lines ? sizes / lines : node->size);
    node->gap = static_cast<uint16_t>(lines ? gaps / lines : 0);
    segnode_update_box(node);
}

LineGroup* segnode_median_char(const LineGroup* block) {
    std::vector<LineGroup*> cells;
    try {
        for (int i = 0; i < block->members.count; ++i) {
            const LineGroup* line = group_at(block->members, i);
            for (int c = 0; c < line->members.count; ++c) cells.push_back(group_at(line->members, c));
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (cells.empty()) return nullptr;
    auto area = [](const LineGroup* g) { return static_cast<long>(g->x2 - g->x1 + 1) * (g->y2 - g->y1 + 1); };
    std::stable_sort(cells.begin(), cells.end(), [&](const LineGroup* a, const LineGroup* b) { return area(a) > area(b); });
    // The order is largest first, so an even count picks the smaller of the middle two: areas 400,
    // 300, 200, 100 give 200.
    return cells[cells.size() / 2];
}

int tree_extract_text_blocks(PtrList* elements, PtrList* chars_out, PtrList* lines_out, PtrList* blocks_out,
                             PtrList* obstacles, const TreeImage& image, TreeExtractParams params, int layout_mode,
                             bool only_english) {
    // With every list and the pixels null the call is an accepted no-op; a partly null set of
    // lists is an argument error, 2. The three output lists must start empty, while the obstacles
    // may already hold entries.
    if (!elements && !chars_out && !lines_out && !blocks_out && !obstacles && !image.pixels) return 0;
    if (!elements || !chars_out || !lines_out || !blocks_out || !obstacles) return 2;
    if (chars_out->count || lines_out->count || blocks_out->count) return 2;
    // Clears the low byte of the mode and keeps the rest: 0x0103 becomes 0x0100.
    if (only_english) layout_mode &= ~0xFF;
    try {
        return run_stages(elements, chars_out, lines_out, blocks_out, obstacles, image, params, layout_mode);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}
