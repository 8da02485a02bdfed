// Dotted ruled lines: components of the source page the size of a dot that
// are not part of a texture or a solid line are chained, dot by dot, into
// dotted lines, scored by the regularity of their dots, merged where they
// continue each other, and the confident ones appended to the driver's line
// lists as lines of kind 1 carrying their confidence.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenArea.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

// The search on the labels of the source page (both colours; their values
// and root links change). 0, 1 out of memory, or the merge's code.
int extractTensen(const HrImageInfo* info, EkLabelMap* lineLabels, int* hCount, KeisenLine** hLines, int* vCount,
                  KeisenLine** vLines, const KeisenArea* tableArea, const uint8_t* lineFlags, const KeisenParam* param);
