// Single-character classification of one box of a 1-bit image: a box too
// small to read is rejected; otherwise it is normalised, its features (and
// reduced vector) computed and the classifier cascade fills the caller's
// candidate slots.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CodeFilter;
struct MatchingInfo;
struct RecognitionWork;

// The box is x1, y1, x2, y2 (inclusive). Returns the distance of the first
// candidate, 3000 for a box too small to read (first slot 0xFFFD, 0xFFFF),
// or 0 on a classifier error, whose code is then in *status (else 0). The
// slots hold max(wanted, 20) pairs. `mode` and `method` are those of
// char_image_normalize. A box no wider and no taller than a tenth of the
// reference size is too small; in a Latin line (`latin_line`) a twelfth.
uint16_t classify_char_box(const int16_t box[4], CandidatePair* slots, int direction, const uint8_t* pixels,
                           uint16_t width, int wanted, int char_size, int reference_size, int32_t* status,
                           const CodeFilter* filter, int mode, int32_t* method, MatchingInfo* info,
                           RecognitionWork* work, bool latin_line = false);
