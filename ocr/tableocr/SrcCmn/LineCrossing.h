// Dropping the dotted-kind line of two lines of different kinds that lie on
// one another: where a solid line and a line taken from a dotted line
// overlap along their length and across it, the dotted one goes.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"

// Pairs that overlap by at least the gap tolerance along the line and lie
// within a third of it across: the kind-1 line of the pair gets deletion
// mark -1 (the later one when the earlier is not of kind 1). Lines already
// dropped take no part.
void drop_crossing_tate(int count, TateLine* lines);
void drop_crossing_yoko(int count, YokoLine* lines);
