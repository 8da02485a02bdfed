/*
 * Flattens the objects and values of a node tree into one tag set, and takes tag information off
 * the tree with or without those records. Building walks the tree twice, first to count and then
 * to fill arrays of that size, so the tree must stay unchanged in between. Afterwards set and
 * nodes point to the same records: detach the nodes if the set will be released, because freeing
 * both ways would release each record twice.
 */
#include "ocr/RecognizeDocument/TagSet.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

namespace tag_set_build_impl {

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

// A count whose array is null reads as 0 in both passes, so the filling never runs past what was
// counted.
uint32_t node_object_count(const DocNodeAux* aux) { return aux && aux->objects ? aux->object_count : 0; }
uint32_t node_value_count(const DocNodeAux* aux) { return aux && aux->values ? aux->value_count : 0; }

void count_tag_objects(DocNode* node, TagSet* tags) {
    auto add = [tags](DocNode* n) {
        tags->object_count += node_object_count(n->aux);
        tags->value_count += node_value_count(n->aux);
    };
    walk_nodes(node, add);
}

// On failure an array already made stays in the set for the caller to free.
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

// Both positions run on across the whole walk: after a node with 2 objects, the next node's first
// object goes to index 2. Pointers are copied, not records.
void collect_tag_objects(DocNode* node, TagSet* tags) {
    uint32_t objects = 0, values = 0;
    auto put = [&](DocNode* n) {
        const DocNodeAux* aux = n->aux;
        for (uint32_t i = 0; i < node_object_count(aux); ++i) tags->objects[objects++] = aux->objects[i];
        for (uint32_t i = 0; i < node_value_count(aux); ++i) tags->values[values++] = aux->values[i];
    };
    walk_nodes(node, put);
}

}  // namespace tag_set_build_impl

void free_node_tag_info(DocNode* node) {
    DocNodeAux* aux = node ? node->aux : nullptr;
    if (!aux) return;
    for (uint32_t i = 0; aux->objects && i < aux->object_count; ++i) free_tag_object(aux->objects[i]);
    OCR_FREE(aux->objects);
    for (uint32_t i = 0; aux->values && i < aux->value_count; ++i) free_tag_value(aux->values[i]);
    OCR_FREE(aux->values);
    OCR_FREE(aux);
    // With the field null, a second call on this node does nothing.
    node->aux = nullptr;
}

void detach_node_tag_info(DocNode* node) {
    DocNodeAux* aux = node ? node->aux : nullptr;
    if (!aux) return;
    OCR_FREE(aux->objects);
    OCR_FREE(aux->values);
    OCR_FREE(aux);
    node->aux = nullptr;
}

void detach_tag_info(DocNode* node) {
    auto detach = [](DocNode* n) { detach_node_tag_info(n); };
    tag_set_build_impl::walk_nodes(node, detach);
}

// Releasing a node's tag information leaves its blocks alone, so the walk can still descend from
// it.
void free_tag_info(DocNode* node) {
    auto release = [](DocNode* n) { free_node_tag_info(n); };
    tag_set_build_impl::walk_nodes(node, release);
}

TagSet* build_tag_set(const DocumentStructure* doc) {
    using namespace tag_set_build_impl;
    // The zeroed counts are what the counting pass adds to.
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
