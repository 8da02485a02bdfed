// The segmentation-tree node of the page layout analysis, held in PtrLists
// like the line-segmentation records. Boxes are inclusive.
#pragma once

#include <cstdint>

#include "ocr/Ryouiki/LineGroup.h"

struct SegNode {
    uint32_t id;  // from the calling thread's node counter
    uint16_t kind;  // 1 merged element, 16 candidate area, 32 obstacle, 64 table line group
    int16_t type;
    SegNode* parent;
    PtrList children;
    uint16_t x1, y1, x2, y2;
    uint16_t box2[4];  // of a merged element: the free space up to the nearest ruled lines
    uint16_t box3[4];
    int16_t direction;
    uint16_t gap;
    uint16_t pitch[2];
    uint16_t size;
    uint16_t mark;
    PtrList list1;
    PtrList list2;
};

inline SegNode* segnode_at(const PtrList& list, int i) { return static_cast<SegNode*>(list.items[i]); }

// A new zeroed node with the next id of the calling thread's counter and
// empty lists; null without engine state for the thread or memory.
SegNode* segnode_new(uint16_t kind, int16_t type, int16_t direction);
SegNode* segnode_new_box(uint16_t kind, int16_t type, int16_t direction, uint16_t x1, uint16_t y1, uint16_t x2,
                         uint16_t y2);
// Releases the node's list arrays and the node, not its children (null accepted).
void segnode_free(SegNode* node);
// Copies the box and the second and third boxes.
void segnode_copy_boxes(const SegNode* source, SegNode* destination);
// segnode_free on every node of the list, then the list's array.
void segnode_free_list(PtrList* list);
