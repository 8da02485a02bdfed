// The table-frame extraction of the SEL_kkcall path: the caller's page is
// cleaned of specks and of the dots of its dotted lines, reduced to the
// working image, and every large component of the working image that can be
// a table's outer frame gets a line mask, ruled lines found, completed and
// checked, the cells between them and its rounded corners; each accepted
// candidate appends one table record (HyouWork) with its cells, frames and
// line lists.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/gen1/FrameExtract.h"

#include <cstdint>

struct HyouWork;

// reference: the caller's page (read only); working: the same page, cleaned
// in place. labels (1..*labelCount) of the working image, stride its row
// width in bits, runTables its nesting tables; dotted: the page's dotted
// lines in working coordinates; r the working resolution, width and height
// the working image's size (the caller's page is r x the page stretch).
// lineOnly 1: ruled lines only, no cells. Appends to *tables / *tableCount.
// 0 (also without a table); 10 memory or a full list; 20 a full run list, a
// failed cell labelling or too many frames; 30 a failed dotted-line
// completion or a full line list; -1 when the page labelling fails; or a
// step's code. On a failure no table is left.
int SEL_fr_hyou_hocr(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int stride,
                     const LabelRunTables& runTables, const DottedLists& dotted, int r, int width, int height,
                     HyouWork** tables, int* tableCount, int lineOnly, int unused);
