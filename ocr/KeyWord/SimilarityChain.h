// The chains of the similarity matcher: over a table of how well each
// character of an area fits each pattern position, the longest chains of
// usable (position, character) cells advancing in both orders, forward and
// backward, and the answers of the maximal ones.
#pragma once

#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

// A cell is usable from this similarity on.
inline constexpr double kChainUsable = 0.7;

// One direction's chain tables, positions rows of characters values: the
// chain length (0: the cell is not usable) and the previous (forward) or
// next (backward) cell, -1 for none. Made with ltc_MakeGrid.
struct ChainTables {
    int32_t** length;
    int32_t** prev_pos;
    int32_t** prev_char;
};

// Forward chains: each cell continues the longest chain ending before it in
// both orders (equal lengths: the larger position plus character). Nothing
// is made when P or N is not positive. 0 or 0x10001 (nothing kept).
int vda_d1dc_E3(double* const* similarity, int32_t P, int32_t N, int32_t*** length_out, int32_t*** prev_pos_out,
                int32_t*** prev_char_out);
// Backward chains: the same from the other end (equal lengths: the smaller
// sum).
int vda_d1dc_E3r(double* const* similarity, int32_t P, int32_t N, int32_t*** length_out, int32_t*** prev_pos_out,
                 int32_t*** prev_char_out);
// Releases one direction's tables of P rows and clears them.
void vda_free_chain_tables(ChainTables* tables, int32_t P);
// One answer per maximal chain: the forward chains' ends walked back, then
// the backward chains' starts walked forward; each column holds the
// character index at the positions its chain visits, -1 elsewhere. No
// answer gives a null matrix and 0. 0 or 0x10001.
int vda_ans4fr(int32_t P, int32_t N, const ChainTables& forward, const ChainTables& backward, AnswerMatrix* matrix_out,
               int32_t* answers_out);

// Fits a data pattern into the area between the packed corners (x | y << 16,
// page pixels, scale s): the area is read again restricted to the pattern's
// characters and the answers of the maximal chains, filtered, become a
// correspondence table (null and 0 when nothing matched or nothing
// constrains). 0, 0x10001 or the recognition's error.
int matching_area_regular_expression(OcrBitImage* image, const DocumentOptions* options, uint32_t corner1,
                                     uint32_t corner2, DocChar* const* first_chars, int32_t first_count,
                                     const DataCharInfo* patterns, int32_t pattern_count, int32_t s,
                                     CorrespondTable** table_out, int32_t* count_out);
// The same for a literal item text; restrict nonzero restricts the second
// reading to the text's characters.
int matching_area_item(OcrBitImage* image, const DocumentOptions* options, uint32_t corner1, uint32_t corner2,
                       DocChar* const* first_chars, int32_t first_count, const char* item_text, int32_t s,
                       CorrespondTable** table_out, int32_t* count_out, int32_t restrict);
// The similarity of each of the N characters (columns) at each of the P
// positions (rows), by one-character readings inside search_rect; the
// table is freed with vda_free_similarity. 0, 0x20008, 0x10001 or the
// recognition's error (nothing kept).
int vda_make_d1dc(OcrBitImage* image, const DocumentOptions* options, DocChar* const* chars, int32_t N,
                  DocChar* const* first_chars, int32_t first_count, uint16_t* const* sets, const int32_t* counts,
                  int32_t P, const OcrBox* search_rect, double*** table_out);
void vda_free_similarity(double** table, int32_t P);

// Shared by the matchers. The search rectangle of the area between the
// packed corners in scaled pixels, its far edges lowered to the image's
// region.
OcrBox vda_search_rect(const OcrBitImage* image, uint32_t corner1, uint32_t corner2, int32_t s);
// A character's rectangle (x from its box, y from its outer box) clamped
// into the search rectangle.
OcrBox vda_char_rect(const DocChar& c, const OcrBox& search);
// Line and page breaks and end codes.
bool vda_break_code(uint16_t code);
// The other-width form of a code (half-width above 0xFF, else full-width).
uint16_t vda_counterpart(uint16_t code);
// Reads rect restricted to position p: a single-code position its code and
// its counterpart, others their set. vda_ocr_char3's result.
int vda_read_position(OcrBitImage* image, const OcrBox& rect, const DocumentOptions* options, uint16_t* const* sets,
                      const int32_t* counts, int32_t p, DocChar* out);
