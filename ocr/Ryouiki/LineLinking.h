// Linking groups along their direction: every line (or block) of a list gets
// the mutual nearest group ahead of its end along its dir in link; link2
// holds the group behind it during a pass and is null on return. The
// neighbour passes search a bucket grid, the close, wide and near passes
// compare every pair of the list; the strict and lettered variants also ask
// a shape test of every candidate that would replace the current link.
#pragma once

struct LineGroup;
struct PtrList;

// 0, or 1 when memory runs out (the links then as they were).
int lines_link_neighbours(PtrList* list);
int lines_link_neighbours_a(PtrList* list);
int lines_link_neighbours_b(PtrList* list);
int lines_link_neighbours_c(PtrList* list);
// 0.
int lines_link_close(PtrList* list);
int lines_link_close_strict(PtrList* list);
int lines_link_near(PtrList* list);
int lines_link_near_strict(PtrList* list);
// The number of records in the list.
int lines_link_wide(PtrList* list);
int lines_link_wide_strict(PtrList* list);
// Marks the first records of the link chains (mark 1, others 0) and returns
// their number; *out is set to 0.
int lines_mark_chain_heads(PtrList* list, int* out);
// Shape tests of two groups: 1 when b continues a's line, else 0.
int lines_collinear(const LineGroup* a, const LineGroup* b);
int lines_collinear2(const LineGroup* a, const LineGroup* b);
// lines_collinear's alignment, and the first other record of the list over
// the pair's joint box (if any) must be a roughly square piece within it.
int lines_collinear_clear(const LineGroup* a, const LineGroup* b, const PtrList* list);
// Similar size, gap and alignment of two groups of one dir.
int lines_compatible(const LineGroup* a, const LineGroup* b);
