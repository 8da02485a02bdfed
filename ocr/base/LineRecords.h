// The records the line recognisers exchange with the text-recognition driver
// and among themselves: candidates, cut hypotheses, size groups, the common
// argument list of a line recogniser and its result codes.
#pragma once

#include "ocr/base/TextLineNode.h"

#include <cstdint>

struct OcrCharResult;
struct CodeFilter;
struct RecognitionWork;

// One candidate of a character: its code in the engine's code page and the
// classifier's distance (smaller is better).
struct CandidatePair {
    uint16_t code;
    uint16_t dist;
};
static_assert(sizeof(CandidatePair) == 4);

inline constexpr uint16_t CODE_NONE = 0xFFFF;    // empty slot, or a character left unrecognised
inline constexpr uint16_t CODE_REJECT = 0xFFFD;  // too small to classify, or rejected by a post-check

// The candidates of one recognised character, best first. The driver always
// asks for kLineCandidates of them; slots without a candidate hold code 0 or
// CODE_NONE.
inline constexpr int kLineCandidates = 10;
struct CandidateNode {
    CandidatePair pairs[kLineCandidates];
};

inline constexpr int MAX_CUT_HYPOTHESES = 3500;
inline constexpr int HYP_CANDIDATES = 70;
// The score of a hypothesis too small to classify.
inline constexpr int32_t kTooSmallScore = 3000;

// One reading of the boxes first..last of a line as one character.
struct CutHypothesis {
    CutHypothesis* next;   // following hypothesis of the chosen path
    CutHypothesis* back;   // best predecessor (null when starting at box 0)
    CandidatePair* cands;  // HYP_CANDIDATES slots filled by the classifier
    int32_t score;         // first distance, then the accumulated path cost
    int16_t first;
    int16_t last;
    int16_t x1, y1, x2, y2;      // union box of the covered boxes
    int16_t fx1, fy1, fx2, fy2;  // classification frame
    uint32_t on_path;
    int16_t state;  // 5 on the chosen path, 4 off it (language segmentation), else 0
};

// The size group of one line of a list.
struct SizeGroup {
    int16_t line;
    uint16_t group;
};

// The progress callback of the line recognisers: once per recognised line
// with its reportable characters; 0 stops the recognition.
using LineProgressFn = int (*)(int count, const OcrCharResult* chars);

// The common argument list of the line recognisers. Returns the number of
// characters of all lines, 0 on failure; *status holds the result code.
using LineRecognizerFn = uint16_t (*)(TextLineNode* lines, int direction, const uint8_t* image, int width,
                                      int height, int ncand, uint16_t* projection_buffer, int32_t* status,
                                      LineProgressFn progress, uint32_t region_offset, uint32_t driver_word,
                                      int fixed_height, int fixed_width, const CodeFilter* filter,
                                      RecognitionWork* work);

// Result codes of the line recognisers.
inline constexpr int32_t REC_OK = 0;
inline constexpr int32_t REC_NO_MEMORY = 1;
inline constexpr int32_t REC_LIMIT = 8;
inline constexpr int32_t REC_CANCELLED = -1;

// Bits of the thread's options word that the recognisers test.
inline constexpr uint16_t kOptShiftJisPostCheckOff = 0x8000;
inline constexpr uint16_t kOptRejectAsNone = 0x4000;
inline constexpr uint16_t kOptEqualPitch = 0x0800;
inline constexpr uint16_t kOptEqualPitchStrict = 0x0400;
inline constexpr uint16_t kOptVoicedMarkBonus = 0x0200;
inline constexpr uint16_t kOptLanguageSegmentation = 0x0080;
inline constexpr uint16_t kOptWideMerge = 0x0010;

// The region offset packed as the recognisers receive it.
inline constexpr uint32_t pack_region_offset(int x, int y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}
