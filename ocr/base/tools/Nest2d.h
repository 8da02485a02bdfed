// Nested and overlapping component boxes resolved by x-sweeps over sorted
// box edges: intersecting boxes merged into their union, containment
// recorded, and the boxes of one set that meet each box of another listed.
#pragma once

#include <cstdint>

struct LabelRect;

// Work node of the merge sweeps.
struct NestNode {
    NestNode* prev;
    NestNode* next;
    uint16_t x1, y1, x2, y2;
    uint16_t index;
    uint32_t word;
    NestNode* absorbed_by;
};

// Replaces every set of mutually intersecting boxes (sharing a column and a
// row) by their union, pass after pass until none intersect; the n output
// boxes (x1..y2 only) go to *out, which the caller allocated for count
// entries. 0, or 1 out of memory.
int nest2d_merge_nested(const LabelRect* rects, uint16_t count, LabelRect** out, uint16_t* out_count);
// The same under a row bound (none when rows <= 0): two boxes that share
// less than half the shorter one's rows, whose union would be `rows` tall or
// more and taller than either of them, stay apart.
// On a page of lines that touch, a descender's box meets a capital's of the
// next line, and the unions, growing pass after pass, would take in whole
// lines and at last the page. Boxes so kept apart may intersect in the
// output.
int nest2d_merge_nested_bounded(const LabelRect* rects, uint16_t count, int rows, LabelRect** out,
                                uint16_t* out_count);

// The same within each group of a labelling: group k covers start[k] ..
// start[k+1]-1; the groups' results follow one another and start[k+1]
// becomes the running output count.
struct Nest2dGroupArgs {
    const LabelRect* rects;
    uint16_t count;
    LabelRect** out;
    uint16_t* out_count;
    int32_t* group_count;
    int32_t* group_start;
    int rows = 0;  // the row bound of nest2d_merge_nested_bounded
};
int nest2d_merge_nested2(const Nest2dGroupArgs& args);

// Copies the nodes not absorbed, in order, renumbered, links cleared.
void nest2d_collect_outer(const NestNode* nodes, int count, NestNode* out, uint16_t* out_count);

// Containment record of one rectangle (array owned by the caller).
struct NestTreeNode {
    NestTreeNode* prev;
    NestTreeNode* next;
    NestTreeNode** containers;
    int32_t container_count;
    NestTreeNode** contents;
    int32_t content_count;
    uint32_t spare1;
    int16_t x1, y1, x2, y2;
    uint16_t index;
    uint32_t spare2;
};
// Records which rectangles lie inside which (equal boxes once, the later
// start as the inner). 0, or 1 out of memory (pairs so far stay recorded).
int nest2d_build_containment(const LabelRect* rects, uint16_t count, NestTreeNode* nodes);
int nest2d_add_containment(NestTreeNode* inner, NestTreeNode* outer);
// Frees the nodes' arrays, then the node array itself.
void nest2d_free_groups(NestTreeNode* nodes, uint16_t count);

// For each outer rectangle, the candidates that meet it.
struct NestedList {
    int32_t count;
    uint16_t* indices;
};
// Candidate C is listed for outer rectangle R when their rows overlap and
// C.x1 <= R.x1 < C.x2 or R.x1 < C.x1 <= R.x2, in the order found. 0, or 1
// out of memory (nothing left allocated).
int nest2d_assign_nested(const LabelRect* candidates, uint16_t candidate_count, const LabelRect* outers,
                         uint16_t outer_count, NestedList* lists);
