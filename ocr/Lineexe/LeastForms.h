// The character-recognition stages the engine's text drivers call whose full
// forms are not in this build yet. Each answers a failure code its caller
// handles (kLeastFormCode, "not supported", unless said otherwise); none
// reports work it does not do.
//
// It also holds the smallest view of the line records the recognisers fill
// that the drivers read: a line's candidate blocks and its two optional
// per-character attribute arrays, and a character's classification frame.
#pragma once

#include "ocr/Lineexe/LineRecords.h"
#include "ocr/Ryouiki/TextLineNode.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct BoxNeighbours;
struct LabelRect;
struct RecognitionWork;
struct OcrResultSet;

// The line's candidate blocks, one per character in the order of chars
// (null before recognition), kept in the line's lattice slot.
inline CandidateNode* line_candidates(const TextLineNode& line) { return line.cands; }
inline void set_line_candidates(TextLineNode& line, CandidateNode* cands) { line.cands = cands; }
// The two optional per-character attribute arrays (null when absent).
inline uint16_t* line_char_attr1(const TextLineNode& line) { return line.char_attr1; }
inline uint16_t* line_char_attr2(const TextLineNode& line) { return line.char_attr2; }
inline void set_line_char_attrs(TextLineNode& line, uint16_t* a1, uint16_t* a2) {
    line.char_attr1 = a1;
    line.char_attr2 = a2;
}
// A character's classification frame (x1, y1, x2, y2), left by the
// recogniser in the box's first four result words.
inline OcrBox char_frame(const CharBoxNode& c) { return {c.results[0], c.results[1], c.results[2], c.results[3]}; }
inline void set_char_frame(CharBoxNode& c, const OcrBox& f) {
    c.results[0] = f.x1;
    c.results[1] = f.y1;
    c.results[2] = f.x2;
    c.results[3] = f.y2;
}

// The code every least form answers: "not supported" (14). Folded by the
// text driver with its recognition category it reaches the caller as 0x3000E.
inline constexpr int kLeastFormCode = 14;

// The context and shape rules of one character (checkchar2_decide_code) and
// their GBK forms. The GBK forms are least forms: the first code as the
// classifier gave it (no correction), as no GBK rule is applied.
#include "ocr/Lineexe/Checkchar2.h"  // IWYU pragma: export
// Sets the thread's checkchar category mask for the direction: the
// counterpart mask of the requested categories (checkchar_set_counterpart_mask,
// horizontal = 1).
void checkchar_set_category_mask(int direction);

// Tidies one character's candidates after substitutions: a code repeated
// further down the list is marked 0xFFFE (a slot to drop).
void checkchar_mark_unique_codes_line(OcrCandidate* candidates, int count);

// Moves ruled-line components off the list into a new array of 16-byte
// records. Least form: kLeastFormCode, the list untouched.
int split_off_ruled_lines_per_line(LabelRect** rects, uint16_t* count, int size, LabelRect** ruled,
                                   uint16_t* ruled_count, int grouping, void* label_map);
// The evaluation export's forms of the ruled-line split and the underline
// removal. Least forms: kLeastFormCode.
int split_off_ruled_lines(LabelRect** rects, uint16_t* count, int size, LabelRect** ruled, uint16_t* ruled_count);
int underline_detect_remove(TextLineNode* lines, int32_t count, uint8_t* window, int width, int rows, int size,
                            int mode);

// Absorbs boxes lying inside others into a new array. Least form: kLeastFormCode.
int nest2d_merge_nested(const LabelRect* rects, uint16_t count, LabelRect** out, uint16_t* out_count);
int nest2d_merge_nested2(const LabelRect* rects, uint16_t count, LabelRect** out, uint16_t* out_count, int grouping,
                         void* label_map);
// Clears failing neighbour links. Least form: kLeastFormCode (the driver
// stops: unpruned links would build wrong lines).
int slant_prune_neighbour_links(BoxNeighbours* records, const LabelRect* rects, uint16_t count, int height);
// 1 horizontal, 2 vertical; the second form -1 when undecided. Least form:
// 0 with kLeastFormCode in the status.
int detect_o_text_direction(const BoxNeighbours* records, const LabelRect* rects, uint16_t count, int height,
                            int* status);
int detect_o_text_direction2(const BoxNeighbours* records, const LabelRect* rects, uint16_t count, int height,
                             int* status);
// Groups the boxes into lines. Least form: kLeastFormCode.
int search_line_build_lines(const BoxNeighbours* records, uint16_t count, int direction, uint16_t** index_lists,
                            int32_t* line_count);
// One line of every box. Least form: kLeastFormCode.
int make_oneline(const LabelRect* rects, uint16_t count, TextLineNode** lines, int direction);
// Underline removal of the text driver. Least form: kLeastFormCode.
int underline_detect_remove_text(TextLineNode* lines, int32_t count, uint8_t* window, int width, int rows, int size,
                                 OcrBox* ruled, uint16_t* ruled_count);
// Small-string integration. Least form: kLeastFormCode.
int integ_small_strings(TextLineNode** lines, int32_t* count, int height, int width, int direction);
// Slant estimate and shears. Least forms: kLeastFormCode in the status / as result.
int slant_estimate_angle(TextLineNode* lines, int32_t count, int height, int direction, int* status);
int slant_shear_lines(TextLineNode* lines, int32_t count, int angle, int height, int direction);
int slant_shear_boxes(TextLineNode* lines, int32_t count, int angle, int height, int direction);

// The line recognisers' shared arguments.
struct LineRecogniserArgs {
    TextLineNode* lines;
    int direction;
    const uint8_t* image;
    int width;
    int rows;
    int candidates;
    uint16_t* work_buffer;
    int* status;
    void* callback;
    uint32_t origin;
    uint32_t second_word;
    int char_height;
    int char_width;
    const void* code_filter;
    RecognitionWork* work;
};
// The default recogniser: the number of character cells, status set. Least
// form: 0 cells, status kLeastFormCode, the lines untouched.
int kdrec2_recognize_lines(const LineRecogniserArgs& args);
// The recognisers through the outside engines (full forms).
#include "ocr/Lineexe/OutsideEngineLines.h"  // IWYU pragma: export
// The other recognisers (after the outside cutter, language path) and the
// equal-pitch pair. Least forms: status kLeastFormCode, the lines
// untouched; 0 cells (the equal-pitch ones answer kLeastFormCode: not
// handled).
void kdrec2_recognize_lines_ext(const LineRecogniserArgs& args);
int kdrec2_recognize_lines_lang_path(const LineRecogniserArgs& args);
int eqpitch_recognize_line(const LineRecogniserArgs& args);
int eqpitch_recognize_line2(const LineRecogniserArgs& args);

// The outside cutter's request block from the text arguments. Least form:
// kLeastFormCode (the text exports then answer 0x3000E instead of cutting).
int lcut_prepare_request(const OcrBitImage& image, uint32_t mode, uint32_t category, void* request,
                         const uint16_t* list, uint32_t list_count);

// The outside cutter's segmentation of the lines (horizontal text only):
// nonzero when it segmented them, and the extended recogniser then reads its
// result block. Least form: 0 (not segmented, the status untouched), so the
// driver takes its own recogniser.
int lcut_recognize_line(const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t language,
                        void* callback, TextLineNode* lines, int direction, const uint8_t* window, int width,
                        int rows, int row_bytes, void* request, void* result, int* status);

// The equal-pitch single-character-line test: -1 (not one row). Least form: -1.
int eqpitch_single_char_lines(TextLineNode* lines);

// Otsu's threshold (a full form) lives with the gap histogram.
#include "ocr/Lineexe/GapThreshold.h"  // IWYU pragma: export

// The line evaluator of the evaluation export. Least form: kLeastFormCode.
int eval_text_recognize_lines(void* evaluation, TextLineNode* lines, int direction, int* status);

// The candidate post-check of one character (a full form), and its GBK
// forms. The GBK forms are least forms: the GBK rules are not in this
// build, so the list and the thread's context stay as the classifier left
// them.
#include "ocr/Lineexe/CandidatePostCheck.h"  // IWYU pragma: export

// The Shift_JIS code of one of the engine's private symbol codes.
#include "ocr/Lineexe/SymbolCodes.h"  // IWYU pragma: export

// Header queries of a packed DIB (40-byte header first). Full forms: the
// DIB utilities need them. Bytes per pixel row for 1, 4, 8 and 24 bits,
// rounded up to a multiple of 4 (0 for null or another depth); palette
// entries: colours used, else 2, 16 or 256 for 1, 4 and 8 bits, else 0.
uint32_t dib_row_bytes(const void* dib);
uint32_t dib_palette_size(const void* dib);
