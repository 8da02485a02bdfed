// The stages of the text-block tree extraction: seeding and growth of
// blocks, line extraction within blocks, merging and redistribution, the
// hand-text check, cutting at boxes and grouping. Each returns 0 or a code
// (1 out of memory).
//
// The stages are in TreeBlocks.cpp, TreeBlockLines.cpp and TreeMerge.cpp.
#pragma once

#include "ocr/Ryouiki/TreeExtract.h"

// What a stage returns when its loop ran out of passes before its work was
// done (a cut that a later pass undoes, over and over): the blocks are left
// whole but unfinished, which is a failure, not a success. The engine's
// out-of-range code, so that it is neither out of memory (1) nor the
// nothing-recognised code (8) that the stages pass over.
inline constexpr int kTreeStageUnfinished = 9;

// Test seam: caps the passes of every stage loop on this thread at `passes`
// in all (0: no cap, only the loops' own budgets).
void tb_cap_stage_passes(long passes);
long tb_stage_pass_cap();

// The pass budget of one stage loop: the loop's own count, which may grow
// with the work (cuts add blocks), and the thread's test cap.
class TreePassBudget {
public:
    explicit TreePassBudget(long passes) : left_(passes), capped_(tb_stage_pass_cap()) {}
    // Takes one pass; false when none is left.
    bool take() {
        if (left_ <= 0 || (capped_ > 0 && taken_ >= capped_)) return false;
        --left_;
        ++taken_;
        return true;
    }
    void add(long passes) { left_ += passes; }

private:
    long left_;
    long capped_;
    long taken_ = 0;
};

int tb_extract_blocks(PtrList* elements, PtrList* blocks, PtrList* obstacles, const TreeImage& image,
                      const TreeExtractParams& params, int layout_mode);
// Gives every block its direction and lines (TreeBlockLines.cpp); blocks that
// lose all their cells go.
int tb_extract_lines(PtrList* blocks, PtrList* elements, PtrList* obstacles, const TreeImage& image,
                     const TreeExtractParams& params, int layout_mode);
// Cuts blocks along obstacles and neighbours, absorbs compatible
// neighbours and extracts cut pieces again (TreeMerge.cpp).
int tb_merge_blocks(PtrList* blocks, PtrList* elements, PtrList* obstacles, const TreeImage& image,
                    const TreeExtractParams& params, int layout_mode);
// Moves every line that does not read as printed text into a kind-5 node
// of `hand` (its elements leave the element list; a block left without
// lines goes).
int tb_check_hand_text(PtrList* blocks, PtrList* hand, PtrList* elements, const TreeImage& image,
                       const TreeExtractParams& params);
// Cuts one block where the boxes cross it.
int tb_cut_by_boxes(LineGroup* block, PtrList* blocks, const PtrList* boxes, const TreeExtractParams& params);
// Joins blocks of equal line size that continue each other.
int tb_group_blocks(PtrList* blocks, PtrList* obstacles, const TreeExtractParams& params);
