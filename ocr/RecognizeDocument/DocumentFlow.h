// The whole-document recognition of the layout-structure exports: page
// preparation (reduction, binarisation, text image), node recognition of
// the layout tree, colour analysis and the flattening into a
// DocumentStructure.
#pragma once

#include <cstdint>

struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;
struct OcrBitImage;

// The flow; given replaces the binarisation of a colour page when not
// null. 0 with *out set; 0 and *out untouched after a stop request; else a
// failure code.
uint32_t recognize_document_run(const OcrBitImage* given, const DocumentInput* input, const DocumentOptions* options,
                                DocumentStructure** out, int second_generation);
