// The character-recognition stages the engine's text drivers call whose full
// forms are not in this build yet. Each answers a failure code its caller
// handles (kLeastFormCode, "not supported", unless said otherwise); none
// reports work it does not do.
//
// It also holds the smallest view of the line records the recognisers fill
// that the drivers read: a line's candidate blocks and its two optional
// per-character attribute arrays, and a character's classification frame.
#pragma once

#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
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
// their GBK forms.
#include "ocr/Lineexe/Checkchar2.h"  // IWYU pragma: export
// Sets the thread's checkchar category mask for the direction: the
// counterpart mask of the requested categories (checkchar_set_counterpart_mask,
// horizontal = 1).
void checkchar_set_category_mask(int direction);

// Tidies one character's candidates after substitutions: a code repeated
// further down the list is marked 0xFFFE (a slot to drop).
void checkchar_mark_unique_codes_line(OcrCandidate* candidates, int count);

// The line-preparation stages the drivers call, in their own modules.
#include "ocr/Lineexe/BoxStack.h"       // IWYU pragma: export
#include "ocr/Lineexe/LineBuild.h"      // IWYU pragma: export
#include "ocr/Lineexe/Nest2d.h"         // IWYU pragma: export
#include "ocr/Lineexe/RuledLines.h"     // IWYU pragma: export
#include "ocr/Lineexe/Slant.h"          // IWYU pragma: export
#include "ocr/Lineexe/SmallStrings.h"   // IWYU pragma: export
#include "ocr/Lineexe/TextDirection.h"  // IWYU pragma: export
#include "ocr/Lineexe/Underline.h"      // IWYU pragma: export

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
// The default recogniser (its own module).
#include "ocr/Lineexe/Kdrec2.h"  // IWYU pragma: export
// The recognisers through the outside engines (full forms).
#include "ocr/Lineexe/OutsideEngineLines.h"  // IWYU pragma: export
// The recogniser after the outside cutter (its own module).
#include "ocr/Lineexe/Kdrec2Ext.h"  // IWYU pragma: export
// The equal-pitch recognisers (their own module).
#include "ocr/Lineexe/Eqpitch.h"  // IWYU pragma: export
// The language-path recogniser (its own module).
#include "ocr/Lineexe/LangPathChoice.h"      // IWYU pragma: export
#include "ocr/Lineexe/LangPathRecognizer.h"  // IWYU pragma: export

// The outside cutter's segmentation of the lines (its own module).
#include "ocr/LineCut/LineCutter.h"  // IWYU pragma: export


// Otsu's threshold (a full form) lives with the gap histogram.
#include "ocr/Lineexe/GapThreshold.h"  // IWYU pragma: export

// The line evaluator of the evaluation export (its own module).
#include "ocr/Lineexe/EvalTextRecognize.h"  // IWYU pragma: export

// The candidate post-check of one character and its GBK forms.
#include "ocr/Lineexe/CandidatePostCheck.h"  // IWYU pragma: export
// The line baselines and the checks that stand on them.
#include "ocr/Lineexe/LineBaselines.h"  // IWYU pragma: export

// The Shift_JIS code of one of the engine's private symbol codes.
#include "ocr/Lineexe/SymbolCodes.h"  // IWYU pragma: export

// The header queries of a packed DIB (dib_row_bytes, dib_palette_size).
#include "ocr/base/BitmapInfoUtil.h"  // IWYU pragma: export
