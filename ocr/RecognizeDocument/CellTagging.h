// The cell tagging of the colour document's tables: every cell of a table
// frame is blank, filled, or filled at one side with a blank part, decided
// from its recognised characters (or, in colour mode, from its colour); a
// cell that is not filled gets the filled cells that head its row and its
// column. The results hang on each cell node as its tag information: the
// kind, the row heads (first links), the column heads (second links), one
// logical object for the blank part and one value for the part that holds
// the marks, each with its box.
#pragma once

#include <cstdint>

struct DocCell;
struct DocNode;
struct DocTagObject;
struct DocTagValue;

inline constexpr int kCellTaggingNotSupported = 14;

// Tags the cells of the frames (colour_mode 0 decides from the characters
// of each cell's text blocks, non-zero from the cell's colour). 0; 1 when
// memory runs out (the records made stay on their cells); 14 when a frame
// holds more than 5999 cells or has no cells while its kind flag is 0
// (nothing changed). Earlier tag information of a cell is detached first.
int cell_tagging_color_frames(uint32_t frame_count, DocCell* const* frames, int colour_mode);
// The entry of the logical-structure tagging (LogicalStructure.h): the
// frame count (1 for the one frame given), the frame and the colour mode;
// another count is 14.
int cell_tagging_color(int frame_count, DocCell* frame, int colour_mode);

// A one-entry array holding a new logical object (or value) of the cell:
// its box the cell's, its text 257 zero bytes. Null when memory runs out.
DocTagObject** cell_tagging_color_make_item(DocNode* cell);
DocTagValue** cell_tagging_color_make_data(DocNode* cell);
