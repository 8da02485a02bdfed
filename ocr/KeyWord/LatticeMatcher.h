// The lattice matcher: a lattice over the pattern positions, one over the
// area's characters merged from two readings, which character may stand at
// which position, and the longest paths through both turned into answers.
#pragma once

#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

// Fits a data pattern into the area between the packed corners (x | y << 16,
// page pixels, scale s) through the two lattices; the answers, filtered,
// become a correspondence table (null and 0 when nothing matched or nothing
// constrains). 0, 0x10001 or the recognition's error.
int ltc_matching_area_regular_expression(OcrBitImage* image, const DocumentOptions* options, uint32_t corner1,
                                         uint32_t corner2, DocChar* const* first_chars, int32_t first_count,
                                         const DataCharInfo* patterns, int32_t pattern_count, int32_t s,
                                         CorrespondTable** table_out, int32_t* count_out);
// The position lattice of P positions from their head flags ('O' obligatory,
// 'A' optional) into the table's position nodes. 0 or 0x10001.
int ltc_MakeLatticeA(const uint8_t* head_flags, int32_t P, LatticeTable* table, int32_t* pos_count_out);
// The characters of two readings merged (copies, freed with vda_FreeChars)
// and their lattice nodes (freed with the table's nodes): second-reading
// characters within x_tol and y_tol of a first-reading one repeat it.
// 0 or 0x10001 (nothing kept).
int ltc_MakeLatticeB(int32_t x_tol, int32_t y_tol, DocChar* const* first_chars, int32_t first_count,
                     DocChar* const* second_chars, int32_t second_count, DocChar*** merged_out,
                     int32_t* merged_count_out, LatticeNode** nodes_out, int32_t* node_count_out);
// Which of the C merged characters may stand at which of the P positions,
// by one-character readings inside search_rect (P rows of C). 0, 0x10001
// or the recognition's error (nothing kept).
int ltc_MakeCorrespond(OcrBitImage* image, const DocumentOptions* options, DocChar* const* merged, int32_t C,
                       uint16_t* const* sets, const int32_t* counts, int32_t P, const OcrBox* search_rect,
                       int32_t*** allowed_out);
// One answer per path of the table and its score (per mille, freed with
// OCR_FREE); no path gives nothing. 0 or 0x10001.
int ltc_LtcToVda(const LatticeTable* table, AnswerMatrix* matrix_out, uint32_t** scores_out, int32_t* answers_out);
