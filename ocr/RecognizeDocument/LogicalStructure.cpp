#include "ocr/RecognizeDocument/LogicalStructure.h"

#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/RecognizeDocument/CellTagging.h"

namespace logical_structure_impl {

constexpr uint32_t kUntaggedCellFlags = 4;

// Every cell of the structure's blocks that the tagging works on; stops at
// the first non-zero status of visit and returns it.
template <class Visit>
uint32_t for_tagged_cells(const DocumentStructure* doc, Visit visit) {
    for (uint32_t b = 0; doc->blocks && b < doc->block_count; ++b) {
        const DocBlock* block = doc->blocks[b];
        if (!block) continue;
        for (uint32_t c = 0; block->cells && c < block->cell_count; ++c) {
            DocCell* cell = block->cells[c];
            if (!cell || cell->flags == kUntaggedCellFlags || !cell->nodes || cell->node_count == 0) continue;
            if (const uint32_t status = visit(cell)) return status;
        }
    }
    return 0;
}

// All tag information of the structure: the tree from the root, and the
// nodes of the tagged cells, should one of them lie outside the tree.
void free_all_tag_info(DocumentStructure* doc) {
    free_tag_info(doc->root);
    for_tagged_cells(doc, [](DocCell* cell) {
        for (uint32_t i = 0; i < cell->node_count; ++i) free_node_tag_info(cell->nodes[i]);
        return 0u;
    });
}

// Tag information left by an earlier run lists records that run's tag set
// owns and frees: this run takes it off the nodes (records and arrays only),
// so that its own error paths free only what it made and its set lists only
// its own records.
void detach_earlier_tag_info(DocumentStructure* doc) {
    detach_tag_info(doc->root);
    for_tagged_cells(doc, [](DocCell* cell) {
        for (uint32_t i = 0; i < cell->node_count; ++i) detach_node_tag_info(cell->nodes[i]);
        return 0u;
    });
}

}  // namespace logical_structure_impl

uint32_t recognize_logical_structure(uint32_t mode, const TagSettings* settings, uint32_t flag,
                                     DocumentStructure* doc, TagSet** out, CellTaggingFn tag_cell) {
    using namespace logical_structure_impl;
    uint32_t status = 0;
    if (!settings || !doc || !out || !tag_cell) status = kOcrNullArgument;
    else if (!doc->root || !doc->nodes || doc->node_count == 0) status = kOcrBadRegion;
    else if (settings->order > 1 || (settings->link_direction != 0 && settings->link_direction != 1))
        status = kOcrNotSupported;
    if (status) return merge_error_code(&status, kOcrCatArgs);

    detach_earlier_tag_info(doc);
    status = for_tagged_cells(doc, [&](DocCell* cell) {
        uint32_t code = static_cast<uint32_t>(tag_cell(1, cell, static_cast<int>(flag)));
        return code ? merge_error_code(&code, kOcrCatArgs) : 0u;
    });
    if (status == 0 && mode == 1 && doc->chars && doc->char_count &&
        (settings->first_limit != 0 || settings->second_limit != 0)) {
        status = for_tagged_cells(doc, [&](DocCell* cell) {
            return tag_cells(doc->char_count, settings, cell->nodes, cell->node_count, doc->chars);
        });
    }
    if (status) {
        free_all_tag_info(doc);
        return status;
    }
    TagSet* tags = build_tag_set(doc);
    if (!tags) {
        free_all_tag_info(doc);
        *out = nullptr;
        return kOcrStatusNoMemory;
    }
    *out = tags;
    return 0;
}

uint32_t recognize_logical_structure_run(void* w0, void* w1, uint32_t flag, void* w2, void* w3, void*) {
    // Mode, settings, structure and the caller's tag-set slot; the last
    // word is not read.
    return recognize_logical_structure(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w0)),
                                       static_cast<const TagSettings*>(w1), flag, static_cast<DocumentStructure*>(w2),
                                       static_cast<TagSet**>(w3), cell_tagging_color);
}
