// Taking free boxes into lines: absorption of the boxes that overlap exactly
// one line group, and attachment of the nearest free box before a line's
// start and after its end along the writing direction (a box wanted by two
// lines goes to the one with the smaller gap).
#pragma once

struct LineGroup;
struct PtrList;

// Fills the groups' touching and the boxes' owners with the overlapping
// pairs (free boxes only). 0, or 1 when memory runs out (lists as filled).
int lines_collect_boxes(PtrList* boxes, PtrList* groups);
// The same, counting only groups whose limit rectangle holds the box.
int lines_collect_boxes_within(PtrList* boxes, PtrList* groups);
// Each box owned by one group only becomes its member (state 2, the
// group's dir); touching and owners end empty. 0 or 1.
int lines_absorb_boxes(PtrList* boxes, PtrList* groups);
// Each line's link (free box before its start) and link2 (after its end).
// 0, or 1 when memory runs out (links unchanged).
int lines_find_end_boxes(PtrList* boxes, PtrList* lines);
// The same with line_end_box_fits on every candidate that would be taken.
int lines_find_end_boxes_fit(PtrList* boxes, PtrList* lines);
// 1 when the box lies on the line across its writing direction.
int line_end_box_fits(const LineGroup* line, const LineGroup* box);
// Appends the claimed end boxes to their lines: the number appended;
// *no_memory 1 (and 0 returned) when an append failed.
int lines_attach_end_boxes(PtrList* boxes, PtrList* lines, int* no_memory);
