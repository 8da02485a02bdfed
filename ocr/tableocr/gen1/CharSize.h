// The most frequent character size of a region of a labelled page, by a
// histogram peak rule that passes over the few large labels (frame pieces,
// rules) a region may also hold.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"

// Estimates the typical label height and width of the labels 1..count that
// lie inside the region left..right, top..bottom (inclusive; labels that
// straddle an edge are left out). Each result is written as soon as it is
// known. 0, or 10 when a histogram or level list cannot be allocated (a
// failure in the height pass leaves the width untouched). A region without
// labels gives 0.
int most_freq_area_forHYOU(const LblRect* labels, int count, int left, int top, int right, int bottom, int* height,
                           int* width);
