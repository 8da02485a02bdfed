// The GBK forms of the line baselines: the same steps on GBK codes, for
// letters (mode 0) only where the letter classes drive them.
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/LangPathPostChecks.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/Lineexe/LineBaselinesCore.h"

namespace {

// Both ends belong to the range. The whole 16-bit code is compared as a number, so the trail byte
// is not tested by itself: 0xA200 lies between 0xA1A2 and 0xA3FE and passes.
bool LineBaselinesGbkIn(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }

// The full-width case pairs at their GBK codes, in the rows of the
// Shift_JIS table.
const CasePair kGbkCasePairs[9] = {{0xA3E3, 0xA3C3, 771}, {0xA3EF, 0xA3CF, 771}, {0xA3F3, 0xA3D3, 771},
                                   {0xA3F6, 0xA3D6, 744}, {0xA3F7, 0xA3D7, 741}, {0xA3F8, 0xA3D8, 735},
                                   {0xA3FA, 0xA3DA, 735}, {0xA3F0, 0xA3D0, 0},   {0xA3F5, 0xA3D5, 0}};

}  // namespace

// The values are matched to the fields of Rules by position alone. The symbol, tall-digit and
// kanji tests share one signature, so two of them swapped here would still compile and quietly
// change the results. Keep the order of the struct when a field is added or moved.
const baseline_core::Rules baseline_core::kGbkRules = {
    checkchar2_gbk_alpha_class,
    checkchar2_gbk_digit_hanzi_class,
    [](uint16_t c) { return LineBaselinesGbkIn(c, 0xA1A2, 0xA3FE) || LineBaselinesGbkIn(c, 0x21, 0xA5); },
    [](uint16_t c) { return LineBaselinesGbkIn(c, 0x32, 0x39) || LineBaselinesGbkIn(c, 0xA3B3, 0xA3B9); },
    [](uint16_t c) { return LineBaselinesGbkIn(c, 0xB0A1, 0xF7FE); },
    kGbkCasePairs,
    true,
};

// The two unnamed words at the end are accepted and ignored; the result depends on the box, the
// slope and the intercept alone.
int checkchar2_gbk_height_above_baseline(const CharBoxNode& c, float slope, float bottom_intercept, uint32_t,
                                         uint32_t) {
    return baseline_core::height_above_baseline(c, slope, bottom_intercept);
}

int checkchar2_gbk_otsu_threshold(const int* histogram, int length, int count, int* index) {
    return baseline_core::otsu(histogram, length, count, index);
}

// The shared decision takes just the case-pair table, not the full rules, so the GBK table is
// handed over directly.
uint16_t checkchar2_gbk_case_by_xheight_decide(int threshold, int value, uint16_t code, int letter_class,
                                               const RecognitionWork* work) {
    return baseline_core::case_decide(threshold, value, code, letter_class, work, kGbkCasePairs);
}

int checkchar2_gbk_fit_line_baselines(TextLineNode* lines, LineBaseline* records, int count, int mode) {
    return baseline_core::fit_lines(baseline_core::kGbkRules, lines, records, count, mode);
}

// Takes one record for the whole list, where the line form above takes an array of them.
int checkchar2_gbk_fit_list_baselines(EvalCharNode* first, LineBaseline* record, int count, int mode) {
    return baseline_core::fit_list(baseline_core::kGbkRules, first, record, count, mode);
}

int checkchar2_gbk_extend_frames(TextLineNode* lines, const LineBaseline* records, int image_height, int mode) {
    return baseline_core::extend_frames(baseline_core::kGbkRules, lines, records, image_height, mode);
}

int checkchar2_gbk_extend_list_frames(EvalCharNode* first, const LineBaseline* record, int mode) {
    return baseline_core::extend_list_frames(baseline_core::kGbkRules, first, record, mode);
}

// The unnamed float is ignored. The last three arguments of the shared step keep their defaults,
// so letters of distance 1000 or more are not counted and a line without case-pair letters is not
// split.
int checkchar2_gbk_xheight_threshold(const TextLineNode* line, float slope, float bottom_intercept, float,
                                     uint32_t flags, int* threshold, int mode) {
    return baseline_core::xheight_threshold(baseline_core::kGbkRules, line, slope, bottom_intercept, flags,
                                            threshold, mode);
}

// No promotion is passed, so a changed code goes in front by the ordinary routine, unlike in
// correct_latin_case below.
int checkchar2_gbk_case_by_xheight(TextLineNode* lines, const LineBaseline* records, int mode,
                                   RecognitionWork* work) {
    return baseline_core::case_by_xheight(baseline_core::kGbkRules, lines, records, mode, work);
}

// With `refuse` set, a list that holds a line returns 14 before anything is changed; an empty list
// still goes on to the shared step. The mode is fixed at 0.
int correct_latin_case(TextLineNode* first, const LineBaseline* records, int refuse, RecognitionWork* work) {
    if (refuse && first) return 14;
    return baseline_core::case_by_xheight(baseline_core::kGbkRules, first, records, 0, work,
                                          lang_path_put_code_in_front);
}
