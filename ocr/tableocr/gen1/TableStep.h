// The table step of the first-generation driver: the dotted lines and the
// specks are taken out of the labels of the labelling image, the nesting
// tables through which single components are drawn are built, and the
// frame extraction runs over the page.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"

#include <cstdint>

struct HyouWork;

// Runs the table step on the labelled page. reference and working: the
// full-resolution pages; image: the labelling image (width, height,
// resolution r); *labels (replaced by an exact-size copy) and *labelCount
// (updated); grey: the reduced grey page with its size, or null; labelMap:
// the label map of the map labeller, or null; mode 0 tables, 1 ruled lines
// only. The tables go to *tables and *tableCount. 0; 10 memory; 20 too
// many labels; or the code of the nesting analysis or the frame extraction.
int SEL_kk_getdata(const uint8_t* reference, uint8_t* working, uint8_t* image, int width, int height, int r,
                   LblRect** labels, int* labelCount, HyouWork** tables, int* tableCount, int unused,
                   const uint8_t* grey, int greyWidth, int greyHeight, const int32_t* labelMap, int mode,
                   int labelMapFlag);
