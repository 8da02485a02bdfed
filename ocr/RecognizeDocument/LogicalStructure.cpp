#include "ocr/RecognizeDocument/LogicalStructure.h"

#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/CellTagging.h"

namespace logical_structure_impl {

constexpr uint32_t kUntaggedCellFlags = 4;

// Calls visit(node) for the node and every node below it, depth first:
// the node, then the nodes of each of its blocks, block by block.
template <class Visit>
void walk_nodes(DocNode* node, Visit& visit) {
    if (!node) return;
    visit(node);
    for (uint32_t b = 0; node->blocks && b < node->block_count; ++b) {
        const DocBlock* block = node->blocks[b];
        if (!block) continue;
        for (uint32_t i = 0; block->sub_nodes && i < block->sub_node_count; ++i) walk_nodes(block->sub_nodes[i], visit);
    }
}

// Every cell of the structure's blocks that the tagging works on.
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

void free_node_tag_info(DocNode* node) {
    DocNodeAux* aux = node->aux;
    if (!aux) return;
    for (uint32_t i = 0; aux->objects && i < aux->object_count; ++i) free_tag_object(aux->objects[i]);
    OCR_FREE(aux->objects);
    for (uint32_t i = 0; aux->values && i < aux->value_count; ++i) free_tag_value(aux->values[i]);
    OCR_FREE(aux->values);
    OCR_FREE(aux);
    node->aux = nullptr;
}

// All tag information of the structure: the tree from the root, and the
// nodes of the tagged cells, should one of them lie outside the tree.
void free_all_tag_info(DocumentStructure* doc) {
    free_tag_info(doc->root);
    for_tagged_cells(doc, [](DocCell* cell) {
        for (uint32_t i = 0; i < cell->node_count; ++i)
            if (cell->nodes[i]) free_node_tag_info(cell->nodes[i]);
        return 0u;
    });
}

uint32_t node_object_count(const DocNodeAux* aux) { return aux && aux->objects ? aux->object_count : 0; }
uint32_t node_value_count(const DocNodeAux* aux) { return aux && aux->values ? aux->value_count : 0; }

void count_tag_objects(DocNode* node, TagSet* tags) {
    auto add = [tags](DocNode* n) {
        tags->object_count += node_object_count(n->aux);
        tags->value_count += node_value_count(n->aux);
    };
    walk_nodes(node, add);
}

bool alloc_tag_set_arrays(TagSet* tags) {
    if (tags->object_count) {
        tags->objects = static_cast<DocTagObject**>(OCR_CALLOC(tags->object_count, sizeof(DocTagObject*)));
        if (!tags->objects) return false;
    }
    if (tags->value_count) {
        tags->values = static_cast<DocTagValue**>(OCR_CALLOC(tags->value_count, sizeof(DocTagValue*)));
        if (!tags->values) return false;
    }
    return true;
}

void collect_tag_objects(DocNode* node, TagSet* tags) {
    uint32_t objects = 0, values = 0;
    auto put = [&](DocNode* n) {
        const DocNodeAux* aux = n->aux;
        for (uint32_t i = 0; i < node_object_count(aux); ++i) tags->objects[objects++] = aux->objects[i];
        for (uint32_t i = 0; i < node_value_count(aux); ++i) tags->values[values++] = aux->values[i];
    };
    walk_nodes(node, put);
}

}  // namespace logical_structure_impl

void free_tag_info(DocNode* node) {
    auto release = [](DocNode* n) { logical_structure_impl::free_node_tag_info(n); };
    logical_structure_impl::walk_nodes(node, release);
}

TagSet* build_tag_set(const DocumentStructure* doc) {
    using namespace logical_structure_impl;
    auto* tags = static_cast<TagSet*>(OCR_CALLOC(1, sizeof(TagSet)));
    if (!tags) return nullptr;
    count_tag_objects(doc->root, tags);
    if (!alloc_tag_set_arrays(tags)) {
        // Only the arrays are the set's yet: the records stay with the nodes.
        OCR_FREE(tags->objects);
        OCR_FREE(tags->values);
        OCR_FREE(tags);
        return nullptr;
    }
    collect_tag_objects(doc->root, tags);
    return tags;
}

uint32_t recognize_logical_structure(uint32_t mode, const TagSettings* settings, uint32_t flag,
                                     DocumentStructure* doc, TagSet** out, CellTaggingFn tag_cell) {
    using namespace logical_structure_impl;
    uint32_t status = 0;
    if (!settings || !doc || !out || !tag_cell) status = kOcrNullArgument;
    else if (!doc->root || !doc->nodes || doc->node_count == 0) status = kOcrBadRegion;
    else if (settings->order > 1 || (settings->link_direction != 0 && settings->link_direction != 1))
        status = kOcrNotSupported;
    if (status) return merge_error_code(&status, kOcrCatArgs);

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
