#include "ocr/Ryouiki/TreeLines.h"

#include "ocr/Ryouiki/BlockMerge.h"
#include "ocr/Ryouiki/BoxLinking.h"
#include "ocr/Ryouiki/FragmentLinking.h"
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineAttach.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/LineLinking.h"
#include "ocr/Ryouiki/SegmentationFlags.h"
#include "ocr/Ryouiki/TreeLineSteps.h"

std::atomic<int32_t> docpass_counter{0};
std::atomic<int32_t> fragment_link_flag{0};

namespace {

// A bound on every repeat loop; each pass that goes on shrinks a list, so
// real pages stop long before it.
constexpr int kMaxPasses = 100000;

enum class Set { Vertical, Horizontal, HorizontalStrict };

struct Driver {
    Set set;
    bool wrap_merge;
    int16_t s;
    int selector;
    PtrList *C, *W, *L, *B, *S;

    bool Strict() const { return set == Set::HorizontalStrict; }
    bool VerticalSet() const { return set == Set::Vertical; }

    void Size(PtrList* x) { groups_set_size_and_gap(x); }
    void Fit(PtrList* x) { groups_fit_boxes(x); }
    void Lim(PtrList* x, PtrList* y) { groups_set_limits(x, y); }

    int Overlaps(PtrList* x) {
        Fit(x);
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            int error = 0;
            const int found = Strict() ? groups_find_overlaps_within(x, &error) : groups_find_overlaps(x, &error);
            if (error) return 1;
            if (!found) return 0;
            if (int rc = Strict() ? groups_merge_overlaps_once(x) : groups_merge_overlaps(x)) return rc;
            Fit(x);
        }
        return 0;
    }

    int Cons(bool single_lines = false) {
        Size(W);
        Size(L);
        if (Strict()) Lim(W, L);
        if (int rc = Overlaps(L)) return rc;
        if (int rc = Strict() ? lines_collect_boxes_within(W, L) : lines_collect_boxes(W, L)) return rc;
        if (int rc = lines_absorb_boxes(W, L)) return rc;
        if (single_lines)
            if (int rc = groups_make_single_lines(W, L)) return rc;
        if (int rc = Overlaps(L)) return rc;
        return lines_merge_overlapping_members(W, L);
    }

    int LinkBoxes() { return VerticalSet() ? boxes_link_neighbours_aligned(W) : boxes_link_neighbours(W); }
    int BuildChains() {
        return wrap_merge ? groups_build_chains_dir(W, L, selector) : groups_build_chains(W, L);
    }

    // End boxes, their attachment and consolidation; *attached the count.
    int EndBoxes(int* attached) {
        Fit(L), Size(W), Size(L), Lim(W, L);
        if (int rc = VerticalSet() ? lines_find_end_boxes_fit(W, L) : lines_find_end_boxes(W, L)) return rc;
        int no_memory = 0;
        *attached = lines_attach_end_boxes(W, L, &no_memory);
        if (no_memory) return 1;
        return Cons();
    }
    // Line linking by `link`, the merge of the chains and consolidation.
    int LinkLines(int (*link)(PtrList*), int* merged) {
        Fit(L), Size(W), Size(L), Lim(W, L);
        if (link(L)) return 1;
        int error = 0;
        *merged = groups_merge_link_chains(L, &error);
        if (error) return 1;
        return Cons();
    }
    int (*LineLink() const)(PtrList*) { return VerticalSet() ? lines_link_neighbours_a : lines_link_neighbours; }

    int BlockStage(int (*link)(PtrList*), bool split, bool first) {
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            const int before = B->count;
            Fit(L), Fit(B), Size(W), Size(L), Size(B), Lim(L, B);
            link(B);
            int error = 0;
            const int m = groups_merge_link_chains(B, &error);
            if (error) return 1;
            Fit(L), Fit(B), Size(W), Size(L), Size(B);
            if (Strict()) Lim(L, B);
            if (Strict() && first && !groups_share_no_box(B)) return -1;
            if (int rc = Overlaps(B)) return rc;
            if (split) {
                if (int rc = lines_split_at_separators(B, S)) return rc;
                Fit(B);
                Lim(L, B);
                if (int rc = Overlaps(B)) return rc;
            }
            if (Strict() && first && !groups_share_no_box(B)) return -1;
            if (int rc = lines_merge_overlapping_members(L, B)) return rc;
            if (int rc = lines_merge_overlapping_members(W, L)) return rc;
            Lim(W, L);
            Lim(L, B);
            if (m == 0 || B->count >= before) return 0;
        }
        return 0;
    }

    int Run() {
        ptrlist_free(L);
        ptrlist_free(B);
        // 1-2: wrap, link boxes, chains.
        if (int rc = wrap_merge ? groups_wrap_merge(C, W, s) : groups_wrap(C, W)) return rc;
        Size(W);
        if (int rc = LinkBoxes()) return rc;
        if (int rc = BuildChains()) return rc;
        // 3-4: settle and consolidate.
        Size(W), Size(L), Fit(L);
        if (int rc = chains_resolve_shared(W, L, s)) return rc;
        if (int rc = Cons()) return rc;
        // 5: end boxes and line links until nothing changes.
        if (int rc = EndsAndLinks(LineLink(), true)) return rc;
        // 6: a second round of chains for what is still free.
        Lim(W, L);
        Size(W);
        if (int rc = LinkBoxes()) return rc;
        if (int rc = BuildChains()) return rc;
        Size(W), Size(L), Fit(L);
        if (int rc = chains_keep_supported(W, L, s)) return rc;
        if (int rc = Cons(!VerticalSet())) return rc;
        // 7: end boxes until none attaches.
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            int attached = 0;
            if (int rc = EndBoxes(&attached)) return rc;
            if (attached == 0) break;
        }
        if (VerticalSet()) {
            if (int rc = VerticalLines()) return rc;
        } else if (int rc = EndsAndLinks(LineLink(), true)) {
            return rc;
        }
        // 13-14: blocks and their stages.
        Lim(W, L);
        if (int rc = lines_make_blocks(L, B)) return rc;
        if (Strict() && !groups_share_no_box(B)) return -1;
        if (int rc = BlockStages()) return rc;
        if (int rc = KeepSmallLinesInBlocks()) return rc;
        blocks_set_reading_order(B);
        return Strict() ? blocks_merge_neighbours(B, S) : 0;
    }

    // Step 5 (with_ends) or its second half alone, until the counts are 0.
    int EndsAndLinks(int (*link)(PtrList*), bool with_ends) {
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            int attached = 0, merged = 0;
            if (with_ends)
                if (int rc = EndBoxes(&attached)) return rc;
            if (int rc = LinkLines(link, &merged)) return rc;
            if (attached == 0 && merged == 0) break;
        }
        return 0;
    }

    // Steps 8 to 12 of the vertical set.
    int VerticalLines() {
        if (int rc = groups_make_single_lines_dir(W, L, 0)) return rc;
        if (int rc = EndsAndLinks(lines_link_neighbours_a, false)) return rc;
        bool free_left = false;
        for (int i = 0; i < W->count && !free_left; ++i) free_left = group_at(*W, i)->state == kGroupFree;
        if (free_left) {
            // Direction vote: fewer chains when read vertically means vertical text.
            if (int rc = groups_make_single_lines_dir(W, L, 1)) return rc;
            int out = 0;
            if (lines_link_neighbours_c(L)) return 1;
            const int k1 = lines_mark_chain_heads(L, &out);
            for (int i = 0; i < L->count; ++i) group_at(*L, i)->dir = 2;
            if (lines_link_neighbours_c(L)) return 1;
            const int k2 = lines_mark_chain_heads(L, &out);
            const uint16_t dir = k2 + (k2 > 1 ? 1 : 0) < k1 ? 2 : 1;
            for (int i = 0; i < L->count; ++i) group_at(*L, i)->dir = dir;
        }
        if (int rc = EndsAndLinks(lines_link_neighbours_b, false)) return rc;
        return EndsAndLinks(lines_link_neighbours_c, true);
    }

    // The block making drops lines under 10 pixels before the blocks are
    // linked, so a piece sitting between two characters of a line (a comma
    // whose tail reaches below the digits) is left out of the block that
    // the line's characters end in, and the block's box cuts it. Such a
    // line that overlaps a block's box joins that block and is merged with
    // the block's line it overlaps.
    int KeepSmallLinesInBlocks() {
        bool joined = false;
        for (int i = 0; i < L->count; ++i) {
            LineGroup* line = group_at(*L, i);
            if (line->parent || (line->x2 - line->x1 + 1 >= 10 && line->y2 - line->y1 + 1 >= 10)) continue;
            for (int k = 0; k < B->count; ++k) {
                LineGroup* b = group_at(*B, k);
                if (line->x1 > b->x2 || b->x1 > line->x2 || line->y1 > b->y2 || b->y1 > line->y2) continue;
                if (ptrlist_push(&b->members, line)) return 1;
                line->state = kGroupTaken;
                line->parent = b;
                joined = true;
                break;
            }
        }
        if (joined) {
            Fit(B);
            if (int rc = lines_merge_overlapping_members(L, B)) return rc;
            Fit(B);
        }
        return JoinSmallLinesBesideBlockLines();
    }

    static bool Small(const LineGroup* g) { return g->x2 - g->x1 + 1 < 10 || g->y2 - g->y1 + 1 < 10; }

    // A narrow character can be left on a line of its own: a "1" of a sans
    // face at 10 points is 8 pixels wide, and the comma after it ("1,185")
    // links to neither side, so the line linking's reach (half the gap and
    // size) stops short of the digit beyond the comma. The block making then
    // drops both pieces and the text loses them. A small line left in no
    // block that is narrow only along its direction (10 pixels or more
    // across it, as a character's stroke or a comma is; a dot, a speck or a
    // rule of dots stays out) and stands on the row of a block's line (the
    // two overlap across the line, have the same direction, and the piece
    // lies inside the line's limits, so no separator or ruled line stands
    // between them), with no more than the line's character size between
    // them along it, joins the nearest such line. Each piece taken widens
    // its line for the next pass, so the comma comes first and the digit
    // before it after.
    int JoinSmallLinesBesideBlockLines() {
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            bool joined = false;
            for (int i = 0; i < L->count; ++i) {
                LineGroup* piece = group_at(*L, i);
                if (piece->parent || !Small(piece) || (piece->dir != 1 && piece->dir != 2)) continue;
                const bool v = piece->dir == 2;
                if ((v ? piece->x2 - piece->x1 : piece->y2 - piece->y1) + 1 < 10) continue;
                LineGroup* nearest = nullptr;
                int nearest_gap = 0;
                for (int k = 0; k < L->count; ++k) {
                    LineGroup* line = group_at(*L, k);
                    if (line == piece || !line->parent || line->parent->kind != kGroupBlock || line->dir != piece->dir)
                        continue;
                    const int ps = v ? piece->y1 : piece->x1, pe = v ? piece->y2 : piece->x2;
                    const int ls = v ? line->y1 : line->x1, le = v ? line->y2 : line->x2;
                    const int pa = v ? piece->x1 : piece->y1, pb = v ? piece->x2 : piece->y2;
                    const int la = v ? line->x1 : line->y1, lb = v ? line->x2 : line->y2;
                    if (pa > lb || la > pb) continue;
                    if (piece->x1 < line->lim_x1 || piece->y1 < line->lim_y1 || piece->x2 > line->lim_x2 ||
                        piece->y2 > line->lim_y2)
                        continue;
                    const int gap = ps > le ? ps - le - 1 : ls > pe ? ls - pe - 1 : 0;
                    if (gap > line->size || (nearest && gap >= nearest_gap)) continue;
                    nearest = line;
                    nearest_gap = gap;
                }
                if (!nearest) continue;
                LineGroup* block = nearest->parent;
                if (ptrlist_push(&block->members, piece)) return 1;
                piece->state = kGroupTaken;
                piece->parent = block;
                joined = true;
            }
            if (!joined) return 0;
            Fit(B);
            if (int rc = lines_merge_overlapping_members(L, B)) return rc;
            Fit(B);
            Size(L);
        }
        return 0;
    }

    int BlockStages() {
        const bool flag = fragment_link_flag.load(std::memory_order_relaxed) != 0;
        if (VerticalSet()) {
            if (int rc = BlockStage(lines_link_close_strict, true, true)) return rc;
            if (int rc = BlockStage(flag ? lines_link_fragments_v : lines_clear_links, false, false)) return rc;
            if (int rc = BlockStage(flag ? lines_link_close_strict : lines_link_wide_strict, true, false)) return rc;
            if (int rc = BlockStage(lines_link_fragments_v, false, false)) return rc;
            return BlockStage(lines_link_near_strict, false, false);
        }
        if (int rc = BlockStage(lines_link_close, true, true)) return rc;
        if (int rc = BlockStage(flag ? lines_link_fragments2 : lines_link_fragments, false, false)) return rc;
        if (int rc = BlockStage(flag ? lines_link_close : lines_link_wide, true, false)) return rc;
        if (int rc = BlockStage(lines_link_fragments2, false, false)) return rc;
        return BlockStage(lines_link_near, false, false);
    }
};

}  // namespace

int tree_lines_extract_v(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S) {
    Driver d{Set::Vertical, false, 0, -1, C, W, L, B, S};
    return d.Run();
}

int tree_lines_extract_v_dir(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S, int16_t s, int selector) {
    Driver d{Set::Vertical, true, s, selector, C, W, L, B, S};
    return d.Run();
}

int tree_lines_extract_h(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S) {
    Driver d{Set::Horizontal, false, 0, -1, C, W, L, B, S};
    return d.Run();
}

int tree_lines_extract_h_strict(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S) {
    Driver d{Set::HorizontalStrict, false, 0, -1, C, W, L, B, S};
    return d.Run();
}
