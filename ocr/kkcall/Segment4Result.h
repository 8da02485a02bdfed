// The result of the engine's nested (segment4) segmentation, made and
// released by the cell-analysis side of the engine.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct Segment4Result;

// Releases a segment4 result as free_segment4_result does (null accepted);
// 0.
uint32_t segment4_release(Segment4Result* result);

// Releases the text blocks of the result with their characters (the only
// part of the record this build fills) and clears it; null accepted.
void free_segment4_result(Segment4Result* result);

// The nested segmentation of the cell analysis (depth <= 0: no limit; the
// margin applies to a region wider and higher than twice it plus one). The
// cell analysis is not in this build: the result stays cleared and the
// status is 0x4000E (not supported).
uint32_t segment4_run(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block, Segment4Result* result,
                      int32_t margin);
// Its metafile-oriented form over the image words and six further words;
// not in this build either: 0x4000E with the result cleared.
uint32_t segment4_emf_run(OcrBitImage image, uintptr_t w0, uintptr_t w1, uintptr_t w2, uintptr_t w3, uintptr_t w4,
                          uintptr_t w5, Segment4Result* result);
