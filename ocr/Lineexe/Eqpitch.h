// Equal-pitch line recognition: text on a fixed character grid is cut at a
// pitch and offset estimated from the column ink profile of each horizontal
// line, one character read per grid cell, and the grid that reads best kept.
// The strict form gives up (REC_LIMIT) on an irregular grid or a poor
// reading; the lenient form always takes the best-reading grid.
#pragma once

#include <cstdint>

struct CharBoxNode;
struct LineRecogniserArgs;
struct TextLineNode;

// One grid of a line: the mean profile at its cuts (255.0: empty record),
// its pitch, its offset (the first cut lies pitch - offset from x1), the
// steps of its cut walk and the characters read with it.
struct PitchCandidate {
    float score;
    float pitch;
    int32_t offset;
    int32_t cuts;
    int32_t char_count;
};

inline constexpr int EQPITCH_MAX_CANDIDATES = 6;
inline constexpr int kEqpitchCellRoom = 50;
inline constexpr int kEqpitchCellsFilled = 31;
inline constexpr float kEmptyPitchScore = 255.0f;

// A grid as the strict form validates it: its cells (x, y, width, height,
// work value; four zeros end the list), its grid, its state (0 undecided,
// 1 valid, 0xFF rejected) and half its mean cell height.
struct SegmentationCandidate {
    int16_t cells[kEqpitchCellRoom][5];
    PitchCandidate grid;
    uint8_t status;
    int16_t half_height;
};

// The strict and lenient recognisers over the first eleven common arguments
// and the work record (direction 1, no fixed sizes, no filter). The number
// of characters of all lines with *status REC_OK, or 0 with the status:
// REC_NO_MEMORY, a stage's status, REC_LIMIT (strict form: no regular grid
// or a poor reading; the lines before it keep their characters). A callback
// answering 0 stops the call with REC_OK and 0.
int eqpitch_recognize_line(const LineRecogniserArgs& args);
int eqpitch_recognize_line2(const LineRecogniserArgs& args);

// When every line holds exactly one box and the boxes stack into a square
// (within 10 %), the first line's box becomes the stack's box. 0 when every
// line holds one box, else -1.
int eqpitch_single_char_lines(TextLineNode* lines);

// Saves every character's frame (8 bytes each, list order) and sets it to
// (x, y, x + width, y + height); the restore writes the saved frames back.
void eqpitch_save_frames(TextLineNode* lines, int16_t* save);
void eqpitch_restore_frames(TextLineNode* lines, const int16_t* save);

// The cut walk of pitch p and offset o over a profile of `width` columns:
// the mean profile at the cuts inside the line; *steps the steps taken.
float eqpitch_mean_at_cuts(const uint16_t* profile, int width, float pitch, int offset, int* steps);
// The grids of a line by exhaustive search over pitch (half pixels) and
// offset, sorted ascending by score (empty records last); *count records.
// Null with *status REC_NO_MEMORY.
PitchCandidate* eqpitch_find_pitches(const TextLineNode& line, const uint16_t* profile, int height, int* count,
                                     int32_t* status);
// Improves a grid's pitch in steps of 0.1 at its offset.
void eqpitch_refine_pitch(const TextLineNode& line, const uint16_t* profile, PitchCandidate* candidate);
int eqpitch_compare_scores(const void* a, const void* b);
// The line's boxes cut at the grid, each piece's cell number in the low 16
// bits of its spare word; then one box per cell. Both return a new linked
// array (*count entries) or null with *status REC_NO_MEMORY.
CharBoxNode* eqpitch_split_boxes(const TextLineNode& line, float pitch, int offset, int* count, int32_t* status);
CharBoxNode* eqpitch_group_cells(CharBoxNode* pieces, int piece_count, float pitch, int offset, int* count,
                                 int32_t* status);
// Validates the grids (state 1 or 0xFF); the number of valid ones.
int eqpitch_validate_candidates(SegmentationCandidate* candidates, int n);
// Rejects a valid grid whose cells repeat those of an earlier valid one.
void eqpitch_drop_duplicates(SegmentationCandidate* candidates, int n);
