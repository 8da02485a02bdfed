// Line recognition through the optional outside engines: the ANKS engine
// recognises a whole line box, the alphanumeric engine an 8-bit copy of the
// line, and the online lexicon refines an ASCII line's text. Their results
// become the line's character boxes and candidates. An engine that is not
// bound answers like a failed call: the line keeps its content or gets
// unrecognised characters, with REC_LIMIT.
#pragma once

#include <cstdint>

struct LineRecogniserArgs;
struct TextLineNode;

// One result record of the alphanumeric engine and of the lexicon (36
// bytes); coordinates of the image handed to the engine.
struct AlnumCharRecord {
    uint8_t code;
    uint8_t unused1[3];
    float score;
    uint8_t unused2[12];
    int32_t x1, y1, x2, y2;  // the low 16 bits are read
};
static_assert(sizeof(AlnumCharRecord) == 36);

// The recognisers of the line list (ASCII through the alphanumeric engine;
// the ANKS engine): the sum of the lines' character counts, *status the last
// line's status; 0 with the failing line's status when memory runs out; 0
// with the status untouched when the list is not a line record.
int kdrec2_recognize_lines_cenparmi(const LineRecogniserArgs& args);
int kdrec2_recognize_lines_anks(const LineRecogniserArgs& args);

// One line through the alphanumeric engine: REC_OK, REC_LIMIT (no usable
// result) or REC_NO_MEMORY.
int cenparmi_recognize_line(TextLineNode* line, int ncand, const uint8_t* image, int width, int height);
// One recognised line through the online lexicon: the same statuses.
int online_lexicon_line(TextLineNode* line, int ncand);
// Runs the lexicon over *count records; owned 1 when the array comes from
// the tracked allocator, 0 when the alphanumeric engine made it. 1 with the
// array and count replaced (the old array released), 0 on failure (both
// untouched).
int online_lexicon_process(AlnumCharRecord** records, int* count, int owned);
// Gives the line count x ncand zeroed candidates with every character's
// first pair unrecognised: REC_OK or REC_NO_MEMORY.
int line_cands_init_none(TextLineNode* line, int ncand);
