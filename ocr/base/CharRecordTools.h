// Tools over the flat 64-byte working character records: building them from
// a line list and inserting spaces into gaps.
#pragma once

#include "ocr/Lineexe/SpaceInsertion.h"

#include <cstdint>

struct TextLineNode;

// The records of a line list: per line, when with_gaps is set, (gap - 1) /
// pitch empty lines for its gap to the previous line (y for horizontal, x
// for vertical lines), then its characters (candidates, box from origin and
// size, the frame, the candidate confidence x 1000) and a line end; an end
// record after the last line. 0, 1 out of memory, 8 more than 65 535
// records.
int build_char_results(const TextLineNode* lines, int direction, int pitch, int with_gaps, SpaceRecordSet* out);

// Inserts (gap - 2) / pitch full-width spaces before each character, gap
// being its distance from the previous character's end on its line (-1 at a
// line start); records coded 0xFFFF are skipped. The array is rebuilt and
// *count updated. 0, 1 out of memory (the array kept), 8 above 65 535.
int insert_gap_spaces(SpaceRecord** records, uint16_t* count, int direction, int pitch_x, int pitch_y);
