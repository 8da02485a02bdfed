// Widening a data string's area over the characters that continue its text
// line, within the cells, regions and neighbouring lines of the page.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/OcrRecords.h"

// The box of string grown sideways over the document's characters of its
// line, reaching about factor mean character widths; rect gets the string's
// box when nothing is added. 0, or 0x10001 without memory for the
// neighbouring lines' characters (rect then holds the string's box).
int vda_SetArea(const LogicalString* string, float factor, const DocumentStructure* document,
                const LogicalTree* tree, OcrBox* rect);
