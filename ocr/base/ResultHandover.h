// Hand-over of a thread's pending result into the caller's arrays: each array
// is copied up to its capacity, cut lists are closed with terminator records,
// and the links of a table result are turned into addresses in the caller's
// arrays.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

// Each copy takes the destination, its capacity (replaced by the number of
// records delivered), the source and its count. No source, no destination or
// capacity 0 delivers nothing.
//
// Characters: a cut copy ends with the end record, which replaces a break
// just before the last record when there is one.
void copy_char_results(OcrCharResult* dest, uint32_t* count, const OcrCharResult* source, uint32_t source_count);
// Lines: a cut copy ends with the end-of-lines record unless the record
// before the last is a terminator line already.
void copy_line_results(OcrLineResult* dest, uint32_t* count, const OcrLineResult* source, uint32_t source_count);
// Marks: a cut copy ends with a break and an end mark (a break just before
// them makes the pair a single end mark).
void copy_mark_results(OcrTextMark* dest, uint32_t* count, const OcrTextMark* source, uint32_t source_count);
// Blocks: as many as fit.
void copy_block_results(OcrBlockResult* dest, uint32_t* count, const OcrBlockResult* source, uint32_t source_count);

// Links the lines of a delivered table result (kind 2) to their characters
// and marks in the caller's arrays; other kinds need nothing.
void link_result_set(int32_t kind, OcrResultSet* set);

// The terminator records.
OcrCharResult char_end_record();
OcrLineResult line_end_record();
bool is_terminator_line(const OcrLineResult& line);

// Export: copies the calling thread's pending result into the caller's four
// arrays (their counts are the capacities) and releases it. 0; 0x10001
// without thread state; 0x20002 for a null set; 0x20003 when nothing is
// pending (the counts are then cleared).
OCR_EXPORT uint32_t yobl_ocr_result(OcrResultSet* set);
// The same for the engine's own stages.
uint32_t take_pending_result(OcrResultSet* set);
