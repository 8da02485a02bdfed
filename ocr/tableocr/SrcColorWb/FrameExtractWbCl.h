// The table-frame extraction for colour pages with a white background: the
// twin of SEL_fr_hyou that takes its ruled lines from the grey form of the
// page instead of the line masks.
#pragma once

#include "ocr/tableocr/gen1/FrameExtract.h"

#include <cstdint>

// The arguments of SEL_fr_hyou and the grey page (one byte per pixel, width
// by height, at labelling scale). Results and codes as SEL_fr_hyou's.
int SEL_fr_hyou_WbCl(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int stride,
                     const LabelRunTables& runTables, const DottedLists& dotted, int r, int width, int height,
                     HyouWork** tables, int* tableCount, int mode, const uint8_t* grey, int greyWidth,
                     int greyHeight);
