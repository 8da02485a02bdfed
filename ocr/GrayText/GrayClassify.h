// The grey-image classification switch and the grey-scale classifier that
// the single-character classification hands a box to while the grey-image
// text recognition runs.
//
// This build has no grey-image recognition: nothing sets the switch to 1,
// and the classifier answers "not supported" (status 14) with the box
// rejected (code 0xFFFD, score 3000).
#pragma once

#include <cstdint>

struct CandidatePair;
struct RecognitionWork;

// 2 at load; 1 while the grey-image recognition classifies, 0 afterwards.
extern int32_t gray_recognition_switch;

uint16_t gray_text_classify_box(int x1, int y1, int x2, int y2, CandidatePair* slots, int32_t* status,
                                RecognitionWork* work);
