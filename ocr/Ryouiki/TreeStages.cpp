#include "ocr/Ryouiki/TreeStages.h"

int tb_merge_blocks(PtrList*, PtrList*, const TreeImage&, const TreeExtractParams&, int) {
    return kTreeStageNotBuilt;
}
int tb_check_hand_text(PtrList*, PtrList*, const TreeImage&, const TreeExtractParams&) { return kTreeStageNotBuilt; }
int tb_cut_by_boxes(LineGroup*, PtrList*, const PtrList*, const TreeExtractParams&) { return kTreeStageNotBuilt; }
int tb_group_blocks(PtrList*, PtrList*, const TreeExtractParams&) { return kTreeStageNotBuilt; }
