// Text lines from the links between a region's component boxes: links that
// cannot belong to a line are cut, the boxes are chained along the writing
// direction and each gets its line number; or one line holds every box.
#pragma once

#include <cstdint>

struct BoxNeighbours;
struct LabelRect;
struct TextLineNode;

// Room the line-number list of search_line_build_lines needs.
inline constexpr int kLineNumberCapacity = 1500;

// Cuts, on both sides, the links whose gap exceeds 3 x size, the upper and
// lower links of boxes wider than 3 x size and the left and right links of
// boxes taller than that (either end of the link). The gaps and the saved
// copies stay. Always 0.
int slant_prune_neighbour_links(BoxNeighbours* records, const LabelRect* rects, uint16_t count, int size);

// Chains the boxes along their forward links (right for direction 1, down
// otherwise) and writes every box's line number into its `index` word; the
// numbers of the lines go to `line_numbers` (room for kLineNumberCapacity)
// and their count to *line_count. 0; 1 out of memory; 8 when the 1500th line
// would start (line count 0 on failure).
int search_line_build_lines(BoxNeighbours* records, uint16_t count, int direction, uint16_t* line_numbers,
                            int32_t* line_count);

// One chain entry per box: its group (line) number, next box, head box.
struct LineChainEntry {
    int32_t group;
    int32_t next;
    int32_t head;
};
// Joins the chains of boxes a and b: the chain with the larger group number
// is appended to the other and takes its group and head.
void search_line_merge_chains(LineChainEntry* chains, int a, int b);

// One new line of all count boxes (in box order) with the given direction.
// 0, or 0x10001 out of memory (*line null).
int make_oneline(const LabelRect* rects, uint16_t count, TextLineNode** line, int direction);
