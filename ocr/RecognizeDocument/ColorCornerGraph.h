// The corner graph of one table's ruled lines and the frame colours it
// yields: which colours can be peeled off while the remaining lines still
// form closed frames, and which cells lie along the inside of each frame.
#pragma once

#include <cstdint>
#include <vector>

struct DocNode;
struct FrameColorEntry;

// Works out the slots of the table's cells (`nodes`, each with its four
// borders) against the page's colour list. values[i] is cell i's slot
// array. The colour list is sorted by peel order. 0 done, 1 skipped (the lines form no clean grid; slots untouched).
int table_frame_colors(const std::vector<DocNode*>& nodes, FrameColorEntry* colours, int colour_count,
                       const std::vector<int32_t*>& values);
