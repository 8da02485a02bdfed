// The records that cross the OCR engine's interface: the page argument, the
// counts of a pending result, the caller's result set and its four record
// kinds, with the special character codes.
#pragma once

#include <cstdint>

// The page argument of every layout and recognition export: seven 32-bit
// words by value in the interface; here the same words with the pixel and
// box pointers at their own width.
struct OcrBitImage {
    uint32_t resolution_rowbytes;  // resolution in dpi (low 16, signed) | row bytes << 16
    uint32_t rows;                 // low 16 bits, signed
    const uint8_t* pixels;         // 1 bit a pixel, most significant bit first, 1 = black
    uint32_t region_start;         // x | y << 16
    uint32_t region_end;           // x | y << 16, inclusive
    const struct OcrBox* exclusions;
    uint32_t exclusion_count;  // low 16 bits, signed
};

// An inclusive box; all four values 0 is the empty box.
struct OcrBox {
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(OcrBox) == 8);

// Counts of a pending result (12 bytes, three words).
struct OcrTextCounts {
    uint32_t line_ends_direction;  // line ends (low 16) | direction - 1 (bits 16-23)
    uint32_t chars_lines;          // character records (low 16) | line records << 16
    uint32_t marks_blocks;         // mark records (low 16) | block records << 16
};
static_assert(sizeof(OcrTextCounts) == 12);

inline uint16_t OcrCountChars(const OcrTextCounts& c) { return static_cast<uint16_t>(c.chars_lines); }
inline uint16_t OcrCountLines(const OcrTextCounts& c) { return static_cast<uint16_t>(c.chars_lines >> 16); }
inline uint16_t OcrCountMarks(const OcrTextCounts& c) { return static_cast<uint16_t>(c.marks_blocks); }
inline uint16_t OcrCountBlocks(const OcrTextCounts& c) { return static_cast<uint16_t>(c.marks_blocks >> 16); }

// One candidate: the code and its distance (empty: code 0, distance 0xFFFF).
struct OcrCandidate {
    uint16_t code;
    uint16_t distance;
};

// One recognised character (60 bytes).
struct OcrCharResult {
    OcrCandidate candidates[10];  // best first; candidates[0].code is the character
    int32_t confidence;           // x 1000; 999 for breaks, spaces and the end record
    OcrBox box;                   // page coordinates
    OcrBox second_box;            // the box as the line recogniser left it
};
static_assert(sizeof(OcrCharResult) == 60);

// One line of a table result. The two links are indexes into the pending
// arrays (-1: none) while the result waits, and addresses in the caller's
// arrays after the hand-over, so they are pointer-wide here.
struct OcrLineResult {
    OcrBox box;
    uint16_t cell_word_a;  // 0xFFFF in a terminator line
    uint16_t cell_word_b;  // 0xFFFF in a terminator line
    uint8_t kind;          // 3 for a cell text line and the terminator
    uint8_t spare[3];
    intptr_t char_link;
    intptr_t mark_link;
};

// A mark of a text result (10 bytes).
struct OcrTextMark {
    OcrBox box;
    uint16_t kind;
};
static_assert(sizeof(OcrTextMark) == 10);

// One block of a block result (24 bytes).
struct OcrBlockResult {
    uint16_t kind;  // 0 text, 1 table or figure
    OcrBox box;
    uint8_t attribute[2];
    uint32_t char_link;
    uint32_t line_link;
    uint32_t mark_link;
};
static_assert(sizeof(OcrBlockResult) == 24);

// The four arrays of a result: the count is the capacity on the way in and
// the number of records delivered on return.
struct OcrResultSet {
    OcrBlockResult* blocks;
    uint32_t block_count;
    OcrCharResult* chars;
    uint32_t char_count;
    OcrLineResult* lines;
    uint32_t line_count;
    OcrTextMark* marks;
    uint32_t mark_count;
};

// Special codes in the first candidate of a character record.
inline constexpr uint16_t kOcrCodeLineEnd = 0x000A;
inline constexpr uint16_t kOcrCodeCellEnd = 0x000B;
inline constexpr uint16_t kOcrCodeBlockEnd = 0x000C;
inline constexpr uint16_t kOcrCodeSpaceHalf = 0x0020;
inline constexpr uint16_t kOcrCodeSpaceFull = 0x8140;
inline constexpr uint16_t kOcrCodeReject = 0xFFFD;
inline constexpr uint16_t kOcrCodeRejectAll = 0xFFFF;
inline constexpr uint16_t kOcrCodeEnd = 0xFFFE;
inline constexpr int32_t kOcrConfidenceFixed = 999;

// Mark kinds.
inline constexpr uint16_t kOcrMarkRuledLine = 2;
inline constexpr uint16_t kOcrMarkCellLineEnd = 11;
inline constexpr uint16_t kOcrMarkBreak = 12;
inline constexpr uint16_t kOcrMarkEnd = 0xFFFE;

// Kinds of the pending result of a thread.
inline constexpr int32_t kOcrPendingNone = 0;
inline constexpr int32_t kOcrPendingText = 1;
inline constexpr int32_t kOcrPendingTable = 2;
inline constexpr int32_t kOcrPendingBlocks = 3;

// The text-image parameters (24 bytes).
struct TextImgPara {
    int32_t scale;  // 1, 2 or 3
    int32_t spare;
    double window_factor;  // multiplies the stroke width for the Niblack window
    double niblack_k;      // k of mean + k sd
};
static_assert(sizeof(TextImgPara) == 24);

// The versioned parameter record: version 1 uses the first-generation
// parameters, version 2 the second-generation ones.
struct OcrExtendedParams {
    uint32_t version;
    uint32_t reserved;
    void* firstGeneration;
    void* secondGeneration;
};
