// The confidence of a character's first candidate from the distances of its
// two best candidates.
#pragma once

#include <cstdint>

// `candidates` holds (code, distance) pairs of 16-bit words, smaller
// distances better; only the first two pairs are read. The result lies on a
// fixed curve from 0.461198 (equal distances) towards 1; callers that store a
// score take 1000 times it, truncated.
float char_confidence_from_distance(const uint16_t* candidates);
