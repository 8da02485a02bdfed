// The code-page independent steps of the line baselines, run with the
// class and range rules of one code page (Shift_JIS or GBK).
#pragma once

#include "ocr/Lineexe/LineBaselines.h"

#include <cstdint>

struct CasePair;

namespace baseline_core {

struct Rules {
    uint8_t (*letter_class)(uint16_t code);
    uint8_t (*digit_class)(uint16_t code, int width, int height);
    bool (*symbol)(uint16_t code);      // the small symbols whose frames mode 0 stretches
    bool (*tall_digit)(uint16_t code);  // digits of full height in the x-height histogram
    bool (*kanji)(uint16_t code);       // the square characters of the kana threshold's other modes
    const CasePair* full_case_pairs;    // 9 rows
    bool letters_only;                  // GBK: mode 0 only, written as 0
};
extern const Rules kSjisRules;
extern const Rules kGbkRules;

int fit_lines(const Rules& r, TextLineNode* lines, LineBaseline* records, int count, int mode);
int fit_list(const Rules& r, EvalCharNode* first, LineBaseline* record, int count, int mode);
int extend_frames(const Rules& r, TextLineNode* lines, const LineBaseline* records, int image_height, int mode);
int extend_list_frames(const Rules& r, EvalCharNode* first, const LineBaseline* record, int mode);
// With `any_distance` the letters read poorly (distance 1000 or more) count
// as well. `both_classes`, where given, tells whether the threshold is the
// split of a line that showed both letters of full height and letters of
// the x-height (mode 0). With `without_pairs` a line that holds no letter
// of the case pairs (threshold 0 without it) is split as well where it
// shows both classes, and one of x-height letters alone takes their
// greatest height; `both_classes` tells so for it too.
int xheight_threshold(const Rules& r, const TextLineNode* line, float slope, float bottom_intercept, uint32_t flags,
                      int* threshold, int mode, bool any_distance = false, bool* both_classes = nullptr,
                      bool without_pairs = false);
// How a changed code is put in front of a list of n entries (null: the
// ordinary checkchar2_put_code_in_front).
using Promote = void (*)(CandidatePair* list, int n, uint16_t code);
int case_by_xheight(const Rules& r, TextLineNode* lines, const LineBaseline* records, int mode,
                    RecognitionWork* work, Promote promote = nullptr);
// The small-kana check of the Shift_JIS tables with the given promotion.
int small_kana_by_baseline(TextLineNode* lines, const LineBaseline* records, RecognitionWork* work,
                           Promote promote = nullptr);
int otsu(const int* histogram, int length, int count, int* index);
int height_above_baseline(const CharBoxNode& c, float slope, float bottom_intercept);
uint16_t case_decide(int threshold, int value, uint16_t code, int letter_class, const RecognitionWork* work,
                     const CasePair* full_pairs);

}  // namespace baseline_core
