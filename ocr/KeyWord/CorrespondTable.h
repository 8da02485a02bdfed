// The answers of the data-area matchers: the answer matrix, the
// correspondence table, the answer filters shared by the matchers and the
// verification, the box of an answer and the conversions between the forms.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

inline constexpr int kAnswerNoMemory = 0x10001;
// The pattern code of a position that is not a single-code position.
inline constexpr uint16_t kAnyPositionCode = '*';

// The pattern positions an answer is matched against: per position a
// character set (count 0: any character) and its tail and head flags, 'O'
// obligatory or 'A' optional.
struct PatternPositions {
    uint16_t** sets;
    int32_t* counts;
    uint8_t* tail_flags;
    uint8_t* head_flags;
    int32_t count;
};

// An answer matrix: `positions` rows of `answers` character indexes (-1: the
// answer has none at that position); one answer is one column.
using AnswerMatrix = int32_t**;

// One answer with its own copies of the matched area's characters.
struct CorrespondTable {
    DocChar** chars;
    int32_t char_count;
    uint16_t* codes;  // per position: its only code, or '*'
    int32_t position_count;
    uint8_t* tail_flags;
    uint8_t* head_flags;
    int32_t* char_index;  // per position: the index into chars, -1 none
    int32_t index_count;
    OcrBox box;  // page pixels
    int32_t match_rate;   // per mille
    int32_t second_rate;  // per mille
};

// A zeroed character record holding the code-and-candidate block, the word
// after it, the box and the outer box of c; null without memory.
DocChar* copy_answer_char(const DocChar* c);
// A new zeroed matrix of rows x columns (null for none); null without memory.
AnswerMatrix make_answer_matrix(int32_t rows, int32_t columns);
void free_answer_matrix(AnswerMatrix matrix, int32_t rows);

// The box of the characters that the column assigns, divided by a nonzero
// scale; box is left as given when the column assigns none. Always 0.
int answer_box(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t column, int32_t scale,
               OcrBox* box);

int vda_MakeCorrespondTable(DocChar* const* chars, int32_t char_count, uint16_t* const* sets, const int32_t* counts,
                            const uint8_t* tail_flags, const uint8_t* head_flags, int32_t positions,
                            const AnswerMatrix matrix, int32_t answers, int32_t match_rate, int32_t second_rate,
                            int32_t scale, CorrespondTable** table, int32_t* entry_count);
int vda_FreeCorrespondTable(CorrespondTable* table, int32_t entry_count);
int vda_MakeAns(const CorrespondTable* table, int32_t entry_count, DocChar*** chars, int32_t* char_count,
                uint8_t** tail_flags, uint8_t** head_flags, int32_t* positions, AnswerMatrix* matrix,
                int32_t* answers);

// The filters: each writes the kept columns, in their order, into a new
// matrix (*out, positions rows of *kept) and returns 0 or 0x10001.
// The best answers by mark scoring, with the rate of the best.
int vda_ans4_2(DocChar* const* chars, const PatternPositions* pattern, const AnswerMatrix matrix, int32_t answers,
               AnswerMatrix* out, int32_t* kept, int32_t* match_rate);
// The same with each answer's lattice score; *kept_scores gets the scores of
// the kept answers (freed with OCR_FREE).
int ltc_ans4_2(DocChar* const* chars, const PatternPositions* pattern, const AnswerMatrix matrix, int32_t answers,
               const uint32_t* scores, AnswerMatrix* out, int32_t* kept, int32_t* match_rate,
               uint32_t** kept_scores);
// The answers of highest density (assigned positions over the span of their
// character indexes).
int vda_ans4_3_1(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers,
                 AnswerMatrix* out, int32_t* kept, int32_t* second_rate);
// The answers of highest lattice score.
int ltc_ans4_3_1(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers,
                 const uint32_t* scores, AnswerMatrix* out, int32_t* kept, int32_t* second_rate);
// The answers whose box lies in no other kept answer's box.
int vda_ans4_3_3(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers,
                 AnswerMatrix* out, int32_t* kept);
// The answers whose box overlaps the data area.
int vda_ans4_3_4(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers,
                 int32_t scale, const OcrBox* area, AnswerMatrix* out, int32_t* kept);
// The answers starting leftmost.
int vda_ans4_4(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers, int32_t scale,
               AnswerMatrix* out, int32_t* kept);
// Drops, in place, the characters of unrestricted positions at either end
// of each answer whose centre lies outside the area. Always 0.
int answer_trim(DocChar* const* chars, int32_t positions, int32_t scale, const OcrBox* area, const int32_t* counts,
                AnswerMatrix matrix, int32_t answers);
