// The nested segmentation of a region into tables, figures and text blocks
// (level by level into the cells of the tables found), its cell-analysis
// forms, and the text blocks of already recognised characters.
#pragma once

#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct Segment4Result;

// Nested segmentation into the caller's result (cleared first; released
// with free_segment_result), with the table-region record when tables were
// found. depth <= 0: no level limit. 0 (also when the
// cancel callback stops the work: the result is then empty); 0x2xxxx for
// bad arguments, 0x20001 when memory runs out, or the unchanged status of a
// failing table/figure or text-block run (nothing is left then).
OCR_EXPORT uint32_t yobl_ocr_segment3(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block,
                                      OcrCancelFn cancel, int32_t limit, OcrLayoutResult* result);
// yobl_ocr_segment3 with the mode word's low byte, no cancel callback and
// the limit 50.
OCR_EXPORT uint32_t yobl_ocr_segment2(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block,
                                      OcrLayoutResult* result);

// The nested segmentation of the cell analysis: the region (shrunk by the
// margin on every side when 2 x margin + 1 is smaller than its width and its
// height), less its exclusion boxes, is classified into tables, figures and
// other blocks and cut into text blocks (text_flag clear: the area itself is
// one text block); then every cell of every table found is done the same
// way, pass after pass (limit < 1: until no cell is left; else at most
// limit passes). The result (zeroed first; released with
// free_segment4_result) holds every area's text blocks and classification
// blocks with the tables' cells, lines and frames, and the table image when
// tables were found. 0; 0x2xxxx bad image words or labelling failures;
// 0x4xxxx classification failures; 0x20001 memory (the merged result stays
// when only the table image could not be made); a text-block code.
uint32_t segment4_run(OcrBitImage image, uint32_t mode, int32_t limit, int32_t text_flag, Segment4Result* result,
                      int32_t margin);
// The same over characters recognised by the caller: the text blocks of
// each area are made of the characters whose centre lies in it and in no
// block of its classification (a character placed once is not placed
// again), margin 10; the characters no area took become text blocks of
// their own at the end. The blocks own their characters.
uint32_t segment4_emf_run(OcrBitImage image, const OcrCharResult* chars, uint32_t count, uint32_t mode, int32_t limit,
                          int32_t text_flag, Segment4Result* result);

// segment4_run with an edge margin of 10; released with
// yobl_ocr_free_segment4_result. Its status.
OCR_EXPORT uint32_t yobl_ocr_segment4(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block,
                                      Segment4Result* result);
// The metafile-oriented form: w0 the characters, w1 their count, w2 the
// text-block mode, w3 the pass limit, w4 the text flag (w5 is not read);
// released with yobl_ocr_free_segment4_emf_result. Its status.
OCR_EXPORT uint32_t yobl_ocr_segment4_emf(OcrBitImage image, uintptr_t w0, uintptr_t w1, uintptr_t w2, uintptr_t w3,
                                          uintptr_t w4, uintptr_t w5, Segment4Result* result);
// Releases a result of yobl_ocr_segment4_emf or yobl_ocr_textblock_emf and
// clears it (null accepted); 0.
OCR_EXPORT uint32_t yobl_ocr_free_segment4_emf_result(Segment4Result* result);

// Text blocks of the characters whose box centre lies in the region and
// outside its exclusion boxes; the selected records and the structural or
// box-less ones get flag 1 (flags may be null). The result (cleared first)
// holds the blocks with direction byte 0 horizontal, 1 vertical. 0 (also for
// no characters); 0x2000E for more than 60 000 characters or a mode whose
// low byte is not 4; 0x2xxxx for bad image words or a failure of the
// builder; 0x10001 when memory runs out.
OCR_EXPORT uint32_t yobl_ocr_textblock_emf(OcrBitImage image, const OcrCharResult* chars, uint32_t count,
                                           uint32_t mode, uint32_t* flags, Segment4Result* result);
