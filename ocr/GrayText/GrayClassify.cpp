#include "ocr/GrayText/GrayClassify.h"

#include "ocr/Lineexe/LineRecords.h"

int32_t gray_recognition_switch = 2;

uint16_t gray_text_classify_box(int, int, int, int, CandidatePair* slots, int32_t* status, RecognitionWork*) {
    slots[0] = CandidatePair{CODE_REJECT, 0xFFFF};
    *status = 14;
    return static_cast<uint16_t>(kTooSmallScore);
}
