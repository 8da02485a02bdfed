/*
 * Creates, copies and releases nodes of the segmentation tree. Nodes come zeroed from tracked
 * memory and take their ids from a per-thread counter, so two threads can hand out the same id.
 * Release is shallow: a node gives up its three list arrays, while the nodes they point at must be
 * freed separately.
 */
#include "ocr/Ryouiki/SegNode.h"

#include <cstring>

#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

namespace {
thread_local uint32_t next_node_id = 0;
}

SegNode* segnode_new(uint16_t kind, int16_t type, int16_t direction) {
    // Tested before the counter moves, so a refused call uses up no id.
    if (!global_data_get()) return nullptr;
    auto* n = static_cast<SegNode*>(OCR_CALLOC(1, sizeof(SegNode)));
    if (!n) return nullptr;
    n->id = next_node_id++;
    n->kind = kind;
    n->type = type;
    n->direction = direction;
    return n;
}

SegNode* segnode_new_box(uint16_t kind, int16_t type, int16_t direction, uint16_t x1, uint16_t y1, uint16_t x2,
                         uint16_t y2) {
    SegNode* n = segnode_new(kind, type, direction);
    if (n) {
        n->x1 = x1;
        n->y1 = y1;
        n->x2 = x2;
        n->y2 = y2;
    }
    return n;
}

void segnode_free(SegNode* node) {
    if (!node) return;
    ptrlist_free(&node->children);
    ptrlist_free(&node->list1);
    ptrlist_free(&node->list2);
    OCR_FREE(node);
}

void segnode_copy_boxes(const SegNode* s, SegNode* d) {
    d->x1 = s->x1;
    d->y1 = s->y1;
    d->x2 = s->x2;
    d->y2 = s->y2;
    std::memcpy(d->box2, s->box2, sizeof(d->box2));
    std::memcpy(d->box3, s->box3, sizeof(d->box3));
}

void segnode_free_list(PtrList* list) {
    if (!list) return;
    // Each node may stand in the list once, since a second entry would free it again.
    for (int i = 0; i < list->count; ++i) segnode_free(segnode_at(*list, i));
    ptrlist_free(list);
}
